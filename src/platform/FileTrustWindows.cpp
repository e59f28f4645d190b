#include "platform/WindowsAcl.h"

#include <aclapi.h>
#include <memory>
#include <sddl.h>
#include <vector>

namespace kevrola {

namespace {

std::string Utf8(const wchar_t* wide, int length) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// "DOMAIN\name", "name" for a well-known group of no domain, or the SID's text.
std::string AccountName(PSID sid) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use;
    if (::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) {
        std::wstring text = domainLength > 0 ? std::wstring(domain) + L"\\" + name : name;
        return Utf8(text.c_str(), static_cast<int>(text.size()));
    }
    wchar_t* sidText = nullptr;
    if (!::ConvertSidToStringSidW(sid, &sidText))
        return "?";
    std::string out = Utf8(sidText, -1);
    if (!out.empty() && out.back() == '\0')
        out.pop_back();
    ::LocalFree(sidText);
    return out;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    return ::IsWellKnownSid(sid, type) != FALSE;
}

bool IsTrustedInstaller(PSID sid) {
    // NT SERVICE\TrustedInstaller, which owns the system's own folders.
    constexpr const wchar_t* Text =
        L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    PSID trustedInstaller = nullptr;
    if (!::ConvertStringSidToSidW(Text, &trustedInstaller))
        return false;
    const bool same = ::EqualSid(sid, trustedInstaller) != FALSE;
    ::LocalFree(trustedInstaller);
    return same;
}

// Those who may own and change the user's files: the user, and those who can do anything on
// the machine anyway.
bool IsTrustedTrustee(PSID sid, PSID user) {
    return (user && ::EqualSid(sid, user)) || IsWellKnown(sid, WinLocalSystemSid) ||
           IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsTrustedInstaller(sid);
}

// Trustees that stand for no one once the object exists: the owner is judged by itself, and
// CREATOR OWNER and CREATOR GROUP mean something only in ACEs that new objects inherit.
bool IsPlaceholder(PSID sid) {
    return IsWellKnown(sid, WinCreatorOwnerSid) || IsWellKnown(sid, WinCreatorGroupSid) ||
           IsWellKnown(sid, WinCreatorOwnerRightsSid);
}

// Groups that take in every user, or any user who comes along.
bool IsEveryUser(PSID sid) {
    return IsWellKnown(sid, WinWorldSid) || IsWellKnown(sid, WinAuthenticatedUserSid) ||
           IsWellKnown(sid, WinBuiltinUsersSid) || IsWellKnown(sid, WinBuiltinGuestsSid) ||
           IsWellKnown(sid, WinAnonymousSid) || IsWellKnown(sid, WinInteractiveSid) ||
           IsWellKnown(sid, WinNetworkSid);
}

DWORD Mapped(DWORD mask) {
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
    ::MapGenericMask(&mask, &mapping);
    return mask;
}

struct Denied {
    PSID sid;
    DWORD mask;
};

} // namespace

PSID CurrentUserSid() {
    static std::vector<unsigned char> buffer = [] {
        std::vector<unsigned char> bytes;
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return bytes;
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        bytes.resize(size);
        if (size == 0 || !::GetTokenInformation(token, TokenUser, bytes.data(), size, &size))
            bytes.clear();
        ::CloseHandle(token);
        return bytes;
    }();
    return buffer.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

FileTrust JudgeSecurity(PSID owner, PACL dacl, PSID user, DWORD rights) {
    FileTrust trust;
    trust.owner = owner ? AccountName(owner) : std::string("?");
    trust.ownerIsUserOrRoot = owner && IsTrustedTrustee(owner, user);
    std::string everyUser;
    std::string other;
    if (!dacl) {
        everyUser = "Everyone";
        trust.readableByOthers = true;
        trust.reader = everyUser;
    } else {
        // Deny ACEs count against an allow ACE that comes after them, as the system reads
        // them in order: those for Everyone against every trustee, the others against their
        // own trustee only, since another user need not be in that group.
        std::vector<Denied> denied;
        DWORD deniedToAll = 0;
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            if (!::GetAce(dacl, i, &ace))
                continue;
            const auto* header = static_cast<const ACE_HEADER*>(ace);
            if ((header->AceFlags & INHERIT_ONLY_ACE) != 0)
                continue;
            const bool allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
                               header->AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
            const bool deny = header->AceType == ACCESS_DENIED_ACE_TYPE;
            if (!allow && !deny)
                continue;
            // The four ACE types above share this layout up to the SID.
            const auto* body = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            PSID sid = const_cast<DWORD*>(&body->SidStart);
            const DWORD mask = Mapped(body->Mask);
            if (deny) {
                if (IsWellKnown(sid, WinWorldSid))
                    deniedToAll |= mask;
                denied.push_back({sid, mask});
                continue;
            }
            if (IsPlaceholder(sid) || IsTrustedTrustee(sid, user))
                continue;
            DWORD granted = mask & ~deniedToAll;
            for (const Denied& d : denied) {
                if (::EqualSid(d.sid, sid))
                    granted &= ~d.mask;
            }
            if ((granted & FILE_READ_DATA) != 0 && !trust.readableByOthers) {
                trust.readableByOthers = true;
                trust.reader = AccountName(sid);
            }
            if ((granted & rights) == 0)
                continue;
            if (IsEveryUser(sid)) {
                if (everyUser.empty())
                    everyUser = AccountName(sid);
            } else if (other.empty()) {
                other = AccountName(sid);
            }
        }
    }
    if (!trust.ownerIsUserOrRoot) {
        trust.verdict = FileTrust::Verdict::OtherOwner;
    } else if (!everyUser.empty()) {
        trust.verdict = FileTrust::Verdict::WritableByAll;
        trust.writer = everyUser;
    } else if (!other.empty()) {
        trust.verdict = FileTrust::Verdict::WritableByGroup;
        trust.writer = other;
    } else {
        trust.verdict = FileTrust::Verdict::Trusted;
    }
    return trust;
}

FileTrust TrustOfHandle(HANDLE handle, DWORD rights) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = ::GetSecurityInfo(handle, SE_FILE_OBJECT,
                                           OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                           &owner, nullptr, &dacl, nullptr, &descriptor);
    FileTrust trust;
    if (status != ERROR_SUCCESS) {
        // FAT and some network shares keep no security at all.
        trust.verdict = FileTrust::Verdict::Unchecked;
        return trust;
    }
    trust = JudgeSecurity(owner, dacl, CurrentUserSid(), rights);
    ::LocalFree(descriptor);
    return trust;
}

FileTrust TrustOfPath(const std::wstring& path, DWORD rights) {
    HANDLE handle = ::CreateFileW(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        FileTrust trust;
        trust.verdict = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? FileTrust::Verdict::Missing
                            : FileTrust::Verdict::Unchecked;
        return trust;
    }
    FileTrust trust = TrustOfHandle(handle, rights);
    ::CloseHandle(handle);
    return trust;
}

} // namespace kevrola
