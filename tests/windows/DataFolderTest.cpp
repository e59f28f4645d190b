// The data folder on Windows: who may change a file or folder, as read from its owner and its
// DACL (a table of security descriptors, which Wine reads as Windows does), and the held folder
// on real folders: refused when someone else may change it or a folder on the way, kept from
// being renamed or removed while held, its files regular and private, its lock.
#include "platform/HeldFolder.h"
#include "platform/WindowsAcl.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using kevrola::FileAccess;
using kevrola::FileTrust;
using kevrola::FolderRefusal;
using kevrola::HeldFolder;
using Verdict = FileTrust::Verdict;

// Measures first, then converts into a buffer of exactly that size. Empty input gives an empty
// string.
std::wstring Wide(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Does the same in the other direction, for paths handed to HeldFolder, which takes UTF-8.
std::string Utf8(const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

// Empty when there is no current user SID or its text form cannot be made. The string Windows
// allocates is freed with LocalFree once it has been copied.
std::wstring UserSid() {
    wchar_t* text = nullptr;
    if (!kevrola::CurrentUserSid() || !::ConvertSidToStringSidW(kevrola::CurrentUserSid(), &text))
        return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// SDDL with ME standing for the user's SID.
std::wstring Sddl(const char* text) {
    // Every "ME" is replaced, so "O:MED:(A;;FA;;;ME)" puts the SID in both places. The search
    // restarts from the front each time and ends once no "ME" is left.
    std::wstring out = Wide(text);
    const std::wstring me = UserSid();
    for (std::size_t at; (at = out.find(L"ME")) != std::wstring::npos;)
        out.replace(at, 2, me);
    return out;
}

// One ACL case: the security descriptor, which rights count as changing, and the expected verdict
// and readability.
struct AclCase {
    const char* name;
    const char* sddl; // "O:..D:.." ; no "D:" at all: a null DACL
    // True selects ReplaceRights, as for a folder above the data folder; false selects
    // WriteRights, as for the data folder or a file.
    bool forFolderOnTheWay;
    Verdict verdict;
    bool readableByOthers;
};

// A made-up account of no one on this machine.
#define KEVROLA_TEST_OTHER_SID "S-1-5-21-1111-2222-3333-1001"

// Each case names the situation it checks, and its name becomes the test name.
const AclCase AclCases[] = {
    {"TheUserSystemAndAdministrators", "O:MED:(A;;FA;;;ME)(A;;FA;;;SY)(A;;FA;;;BA)", false,
     Verdict::Trusted, false},
    {"OwnedBySystem", "O:SYD:(A;;FA;;;SY)", false, Verdict::Trusted, false},
    {"OwnedByAdministrators", "O:BAD:(A;;FA;;;BA)", false, Verdict::Trusted, false},
    {"OwnedByAnotherAccount", "O:" KEVROLA_TEST_OTHER_SID "D:(A;;FA;;;ME)", false,
     Verdict::OtherOwner, false},
    // As Wine reads a Unix folder of mode 0777, and one of 0755.
    {"EveryoneMayWrite", "O:MED:(A;;FA;;;ME)(A;;0x1301ff;;;WD)", false, Verdict::WritableByAll,
     true},
    {"EveryoneMayReadOnly", "O:MED:(A;;FA;;;ME)(A;;0x1200a9;;;WD)", false, Verdict::Trusted, true},
    {"UsersGenericWrite", "O:MED:(A;;GW;;;BU)", false, Verdict::WritableByAll, false},
    {"AuthenticatedUsersGenericAll", "O:MED:(A;;GA;;;AU)", false, Verdict::WritableByAll, true},
    // C:\ lets every user make folders in it, which takes nothing from a folder already there,
    // and hands Modify down to what is made in it.
    {"MakingFoldersInAFolderOnTheWay", "O:SYD:(A;;0x4;;;AU)(A;OICIIO;0x1301bf;;;AU)", true,
     Verdict::Trusted, false},
    {"MakingFoldersInTheDataFolder", "O:SYD:(A;;0x4;;;AU)", false, Verdict::WritableByAll, false},
    {"RemovingEntriesOfAFolderOnTheWay", "O:SYD:(A;;0x40;;;WD)", true, Verdict::WritableByAll,
     false},
    {"ChangingWhoMay", "O:SYD:(A;;WD;;;WD)", true, Verdict::WritableByAll, false},
    {"DeniedToEveryoneFirst", "O:MED:(D;;GW;;;WD)(A;;GW;;;WD)", false, Verdict::Trusted, false},
    {"DeniedToEveryoneTooLate", "O:MED:(A;;GW;;;WD)(D;;GW;;;WD)", false, Verdict::WritableByAll,
     false},
    // Another user need not be that account: Everyone's grant stands.
    {"DeniedToOneAccountOnly", "O:MED:(D;;GW;;;" KEVROLA_TEST_OTHER_SID ")(A;;GW;;;WD)", false,
     Verdict::WritableByAll, false},
    {"AnotherAccountMayWrite", "O:MED:(A;;FA;;;" KEVROLA_TEST_OTHER_SID ")", false,
     Verdict::WritableByGroup, true},
    {"AnotherAccountMayRead", "O:MED:(A;;FR;;;" KEVROLA_TEST_OTHER_SID ")", false, Verdict::Trusted,
     true},
    {"CreatorOwnerIsNoOne", "O:MED:(A;;FA;;;CO)", false, Verdict::Trusted, false},
    {"NoDacl", "O:ME", false, Verdict::WritableByAll, true},
    {"EmptyDacl", "O:MED:", false, Verdict::Trusted, false},
};

class WindowsAclTest : public testing::TestWithParam<AclCase> {};

// owner and dacl point into descriptor, so it is freed only after JudgeSecurity has used them. An
// absent DACL is passed as nullptr, which is the null-DACL case NoDacl expects to be
// WritableByAll.
TEST_P(WindowsAclTest, Verdict) {
    const AclCase& c = GetParam();
    ASSERT_FALSE(UserSid().empty());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        Sddl(c.sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        << ::GetLastError();
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    BOOL present = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    const FileTrust trust =
        kevrola::JudgeSecurity(owner, present ? dacl : nullptr, kevrola::CurrentUserSid(),
                               c.forFolderOnTheWay ? kevrola::ReplaceRights : kevrola::WriteRights);
    ::LocalFree(descriptor);
    EXPECT_EQ(trust.verdict, c.verdict);
    EXPECT_EQ(trust.readableByOthers, c.readableByOthers);
    // For a group grant, the writer must be the other account named in the descriptor. For
    // WritableByAll, it only has to name someone.
    if (c.verdict == Verdict::WritableByGroup) {
        EXPECT_EQ(trust.writer, KEVROLA_TEST_OTHER_SID);
    }
    if (c.verdict == Verdict::WritableByAll) {
        EXPECT_FALSE(trust.writer.empty());
    }
}

// gtest takes the case names as they are, so each must be a valid, distinct test name.
INSTANTIATE_TEST_SUITE_P(Acl, WindowsAclTest, testing::ValuesIn(AclCases),
                         [](const testing::TestParamInfo<AclCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder of the test's own in the user's temporary folder, made as the program makes folders.
class HeldFolderTest : public testing::Test {
protected:
    // Process id plus tick count keeps folders of parallel or repeated runs apart. MakeFolders
    // makes root_ and data_ the way the program makes its own.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
        root_ = std::wstring(temp) + L"kevrola-held-" + std::to_wstring(::GetCurrentProcessId()) +
                L"-" + std::to_wstring(::GetTickCount64());
        data_ = root_ + L"\\data";
        std::string reason;
        ASSERT_TRUE(HeldFolder::MakeFolders(Utf8(data_), &reason)) << reason;
    }
    // Empties data_ first, then root_, one level deep. In the root pass data_ is skipped, since
    // the first pass has already removed it; other folders left there, such as "moved", are
    // removed only if empty.
    void TearDown() override {
        for (const std::wstring& dir : {data_, root_}) {
            WIN32_FIND_DATAW found;
            HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                do {
                    const std::wstring entry = dir + L"\\" + found.cFileName;
                    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                        ::DeleteFileW(entry.c_str());
                    else if (std::wstring(found.cFileName) != L"." &&
                             std::wstring(found.cFileName) != L".." && entry != data_)
                        ::RemoveDirectoryW(entry.c_str());
                } while (::FindNextFileW(search, &found));
                ::FindClose(search);
            }
            ::RemoveDirectoryW(dir.c_str());
        }
    }
    // Replaces only the DACL and marks it protected, so entries inherited from the temporary
    // folder do not mix in; the owner stays as it is. False when the SDDL cannot be parsed or the
    // DACL cannot be set.
    static bool Grant(const std::wstring& path, const char* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                Sddl(sddl).c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            return false;
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
        const DWORD status =
            ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr);
        ::LocalFree(descriptor);
        return status == ERROR_SUCCESS;
    }
    // Names in data_ other than "." and "..". Empty when the folder cannot be listed.
    std::vector<std::wstring> Entries() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((data_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

    std::wstring root_;
    std::wstring data_;
};

// A folder made by MakeFolders must pass both the trust check and Hold, which also checks the
// folders above it.
TEST_F(HeldFolderTest, AFolderItMadeIsTheUsersAlone) {
    const FileTrust trust = kevrola::TrustOfPath(data_, kevrola::WriteRights);
    EXPECT_EQ(trust.verdict, Verdict::Trusted);
    EXPECT_FALSE(trust.readableByOthers) << trust.reader;
    std::string reason;
    FolderRefusal refusal;
    EXPECT_TRUE(HeldFolder::Make(Utf8(data_))->Hold(&reason, &refusal))
        << reason << " " << refusal.path << " " << refusal.trust.writer;
}

// Renaming and removing must fail only while held. After the reset the rename must succeed, and
// the folder is moved back so TearDown finds it.
TEST_F(HeldFolderTest, WhileHeldTheFolderCannotBeRenamedOrRemoved) {
    std::shared_ptr<HeldFolder> folder = HeldFolder::Make(Utf8(data_));
    std::string reason;
    ASSERT_TRUE(folder->Hold(&reason)) << reason;
    const std::wstring moved = root_ + L"\\moved";
    EXPECT_FALSE(::MoveFileExW(data_.c_str(), moved.c_str(), 0));
    EXPECT_FALSE(::RemoveDirectoryW(data_.c_str()));
    folder.reset();
    ASSERT_TRUE(::MoveFileExW(data_.c_str(), moved.c_str(), 0)) << ::GetLastError();
    ::MoveFileExW(moved.c_str(), data_.c_str(), 0);
}

// above false means the refusal concerns the data folder itself, not one of the folders above it.
TEST_F(HeldFolderTest, AFolderEveryoneMayChangeIsRefused) {
    ASSERT_TRUE(Grant(data_, "D:(A;;FA;;;ME)(A;;0x1301ff;;;WD)"));
    std::string reason;
    FolderRefusal refusal;
    EXPECT_FALSE(HeldFolder::Make(Utf8(data_))->Hold(&reason, &refusal));
    EXPECT_FALSE(refusal.above);
    EXPECT_EQ(refusal.trust.verdict, Verdict::WritableByAll);
}

// The grant is on root_, so Hold must name root_ as the folder above that was refused.
TEST_F(HeldFolderTest, AFolderOnTheWayWhoseEntriesEveryoneMayRenameIsRefused) {
    ASSERT_TRUE(Grant(root_, "D:(A;;FA;;;ME)(A;;0x1301ff;;;WD)"));
    std::string reason;
    FolderRefusal refusal;
    EXPECT_FALSE(HeldFolder::Make(Utf8(data_))->Hold(&reason, &refusal));
    EXPECT_TRUE(refusal.above);
    EXPECT_EQ(Wide(refusal.path), root_);
    EXPECT_EQ(refusal.trust.verdict, Verdict::WritableByAll);
}

// OpenStream, ReadAll and Trust act on the same file. A folder with a file's name is then refused
// whether it is opened or created anew, and a missing file reads as Missing rather than as a
// failure.
TEST_F(HeldFolderTest, FilesAreRegularAndPrivate) {
    std::shared_ptr<HeldFolder> folder = HeldFolder::Make(Utf8(data_));
    std::string reason;
    std::FILE* f = folder->OpenStream("log.txt", "ab", &reason);
    ASSERT_NE(f, nullptr) << reason;
    // Binary: the line ends are the file's own.
    std::fputs("line\r\n", f);
    std::fclose(f);
    std::string bytes;
    ASSERT_EQ(folder->ReadAll("log.txt", 100, &bytes, &reason), HeldFolder::ReadResult::Read);
    EXPECT_EQ(bytes, "line\r\n");
    const FileTrust trust = folder->Trust("log.txt");
    EXPECT_EQ(trust.verdict, Verdict::Trusted);
    EXPECT_FALSE(trust.readableByOthers) << trust.reader;

    ASSERT_TRUE(::CreateDirectoryW((data_ + L"\\server.dat").c_str(), nullptr));
    EXPECT_LT(folder->Open("server.dat", FileAccess::Read, &reason), 0);
    EXPECT_EQ(reason, "it is not a regular file");
    EXPECT_LT(folder->Open("server.dat", FileAccess::CreateAnew, &reason), 0);
    EXPECT_EQ(folder->ReadAll("missing.txt", 100, &bytes, &reason),
              HeldFolder::ReadResult::Missing);
}

// At a limit of 99 the 100-byte file is TooLarge and nothing is read; at a limit equal to its size
// it is read whole.
TEST_F(HeldFolderTest, ReadsNoMoreThanItsLimit) {
    std::shared_ptr<HeldFolder> folder = HeldFolder::Make(Utf8(data_));
    std::string reason;
    ASSERT_TRUE(folder->Replace("lastseen.txt", std::string(100, 'x'), &reason)) << reason;
    std::string bytes;
    EXPECT_EQ(folder->ReadAll("lastseen.txt", 99, &bytes, &reason),
              HeldFolder::ReadResult::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(folder->ReadAll("lastseen.txt", 100, &bytes, &reason), HeldFolder::ReadResult::Read);
    EXPECT_EQ(bytes.size(), 100u);
}

// Replacing twice must leave no other entries behind in the folder, and the file must stay
// private.
TEST_F(HeldFolderTest, ReplaceLeavesOnlyTheFile) {
    std::shared_ptr<HeldFolder> folder = HeldFolder::Make(Utf8(data_));
    std::string reason;
    ASSERT_TRUE(folder->Replace("watch.txt", "Ann\n", &reason)) << reason;
    ASSERT_TRUE(folder->Replace("watch.txt", "Bob\n", &reason)) << reason;
    std::string bytes;
    ASSERT_EQ(folder->ReadAll("watch.txt", 100, &bytes, &reason), HeldFolder::ReadResult::Read);
    EXPECT_EQ(bytes, "Bob\n");
    EXPECT_EQ(Entries(), std::vector<std::wstring>{L"watch.txt"});
    EXPECT_FALSE(folder->Trust("watch.txt").readableByOthers);
}

// The second attempt must fail and report the holder's text. Releasing the lock removes its file,
// so the folder is empty and a third attempt succeeds.
TEST_F(HeldFolderTest, TheLockIsHeldUntilLetGo) {
    std::shared_ptr<HeldFolder> folder = HeldFolder::Make(Utf8(data_));
    HeldFolder::LockAttempt first =
        folder->TryLock("kevrola.lock", "42\nkevrola\nhost\n", std::chrono::milliseconds(5000));
    ASSERT_TRUE(first.lock) << first.reason;
    const HeldFolder::LockAttempt second =
        folder->TryLock("kevrola.lock", "43\nkevrola\nhost\n", std::chrono::milliseconds(5000));
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.heldByOther) << second.reason;
    EXPECT_EQ(second.holderText, "42\nkevrola\nhost\n");
    first.lock.reset();
    EXPECT_TRUE(Entries().empty());
    const HeldFolder::LockAttempt third =
        folder->TryLock("kevrola.lock", "44\nkevrola\nhost\n", std::chrono::milliseconds(5000));
    EXPECT_TRUE(third.lock) << third.reason;
}

} // namespace
