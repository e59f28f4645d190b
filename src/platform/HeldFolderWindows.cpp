/*
 * Opens a data folder by its full path on Windows and keeps a handle to it that shares no
 * deletion. It refuses the folder when another user could write to it, or could replace it or any
 * folder above it. Files with plain names inside the folder can be opened, replaced, removed or
 * locked. Each of these operations first gets the held folder's Native from Current and builds the
 * file path as the folder path, a backslash and the name. Files and folders the code creates get a
 * protected descriptor that grants full access only to the current user, SYSTEM and
 * Administrators. Failures come back as text through optional reason pointers.
 */
#include "platform/HeldFolder.h"
#include "platform/WindowsAcl.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <windows.h>

namespace kevrola {

namespace {

// The first call only measures the output in wide characters. A count of zero or less, from empty
// input or a failed call, gives an empty string instead of a negative size.
std::wstring Wide(std::string_view text) {
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              length);
    return out;
}

// This uses the same measure-then-convert approach as Wide. The caller picks the code page:
// CP_UTF8 for paths and CP_ACP for system messages.
std::string Narrow(const std::wstring& text, UINT codePage) {
    const int bytes = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                            nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              bytes, nullptr, nullptr);
    return out;
}

std::string Utf8(const std::wstring& text) {
    return Narrow(text, CP_UTF8);
}

// In the local 8-bit encoding, as the C library's strerror() gives its reasons.
std::string SystemMessage(DWORD error) {
    // The C library's words where it has them, so that messages read alike on every system.
    switch (error) {
    // These codes use the C library's text, so the same failure gives the same message as the
    // errno-based code does.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    default:
        break;
    }
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and writes its address
    // through the cast pointer-to-pointer, so it must be released with LocalFree.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
    if (text)
        ::LocalFree(text);
    // This strips trailing line breaks, periods and spaces, so a message such as "Some text.\r\n"
    // becomes "Some text" and can be embedded in a longer sentence.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    // When the system has no text for the code, the message is "error " followed by the decimal
    // code.
    return message.empty() ? "error " + std::to_string(error) : Narrow(message, CP_ACP);
}

// What the program makes is the user's alone, as 0600 and 0700 are on Unix: the user, SYSTEM
// and Administrators, and nothing handed down from the folder above (a folder under C:\ would
// take Modify for every user from it). A folder hands the same on to what it holds.
SECURITY_ATTRIBUTES* Private(bool folder) {
    struct Made {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        SECURITY_ATTRIBUTES attributes{};
    };
    // The SDDL string starts with "D:P", which marks the DACL as protected so nothing is inherited
    // from the parent. It then has three full-access allow entries. For folders, "OICI" makes
    // files and subfolders inherit the same entries. If the user's SID is unavailable or either
    // conversion fails, the descriptor stays null.
    auto make = [](const wchar_t* inherit) {
        Made made;
        wchar_t* user = nullptr;
        if (!CurrentUserSid() || !::ConvertSidToStringSidW(CurrentUserSid(), &user))
            return made;
        const std::wstring text = std::wstring(L"D:P(A;") + inherit + L";FA;;;" + user + L")(A;" +
                                  inherit + L";FA;;;SY)(A;" + inherit + L";FA;;;BA)";
        ::LocalFree(user);
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                   &made.descriptor, nullptr)) {
            made.attributes.nLength = sizeof made.attributes;
            made.attributes.lpSecurityDescriptor = made.descriptor;
        }
        return made;
    };
    // Both descriptors are built once, on the first call, and live for the whole process. When one
    // could not be built, Private returns nullptr and the create calls fall back to default
    // security.
    static Made file = make(L"");
    static Made dir = make(L"OICI");
    Made& made = folder ? dir : file;
    return made.descriptor ? &made.attributes : nullptr;
}

// Returns -1 so that functions returning a descriptor can pass the failure straight back. The
// reason is set only when the pointer is non-null.
int Fail(std::string* reason, const std::string& why) {
    if (reason)
        *reason = why;
    return -1;
}

bool Refuse(std::string* reason, const std::string& why) {
    Fail(reason, why);
    return false;
}

// Rejects empty names, "." and "..", and anything containing a slash, a backslash or a colon. The
// colon rule keeps out drive letters and NTFS "name:stream" forms, so a name can only denote a
// direct child of the folder.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

// Used after a failed call to report "it is not a regular file" instead of the system's message
// when a folder sits at the path.
bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The C runtime's descriptor for the handle, in binary mode: the files hold their own line
// ends.
int Descriptor(HANDLE handle, FileAccess access, std::string* reason) {
    int flags = _O_BINARY;
    switch (access) {
    case FileAccess::Read:
        flags |= _O_RDONLY;
        break;
    case FileAccess::Append:
        flags |= _O_WRONLY | _O_APPEND;
        break;
    case FileAccess::ReadAppend:
        flags |= _O_RDWR | _O_APPEND;
        break;
    case FileAccess::ReadWrite:
        flags |= _O_RDWR;
        break;
    case FileAccess::CreateAnew:
        flags |= _O_WRONLY;
        break;
    }
    // On success the descriptor owns the handle, and closing the descriptor closes it. On failure
    // the handle is closed here, so the caller never has to close it.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        ::CloseHandle(handle);
        return Fail(reason, std::strerror(errno));
    }
    ::_setmode(fd, _O_BINARY);
    return fd;
}

// Opens the file at `path` as `access` says, taking only a file on a disk that is no folder and
// no reparse point (a symbolic link or a junction, opened as itself and refused). Under Wine a
// Unix link reads as the file it points at; what it points at is still refused when it is no
// regular file (a device, a pipe).
HANDLE OpenHandle(const std::wstring& path, FileAccess access, std::string* reason, bool* missing,
                  bool* made) {
    // Both outputs are cleared first so they read false on every failure path. made is set true
    // only on success.
    if (missing)
        *missing = false;
    if (made)
        *made = false;
    DWORD desired = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (access) {
    case FileAccess::Read:
        break;
    case FileAccess::Append:
        desired = GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    case FileAccess::ReadAppend:
    case FileAccess::ReadWrite:
        desired = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    case FileAccess::CreateAnew:
        desired = GENERIC_WRITE;
        disposition = CREATE_NEW;
        // CreateAnew deletes whatever file is there and then creates with CREATE_NEW. An absent
        // file or path is fine. Any other failure to delete, such as a folder at the path, refuses
        // the open.
        if (!::DeleteFileW(path.c_str())) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                Fail(reason, IsFolder(path) ? "it is not a regular file" : SystemMessage(error));
                return INVALID_HANDLE_VALUE;
            }
        }
        break;
    }
    // Deletion is not shared. FILE_FLAG_OPEN_REPARSE_POINT opens a link as itself, so the
    // attribute check below can see it. The private descriptor takes effect only when the file is
    // created.
    HANDLE handle =
        ::CreateFileW(path.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE, Private(false),
                      disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Read straight away: after a successful OPEN_ALWAYS, ERROR_ALREADY_EXISTS is how the call
    // reports that the file was already there.
    const DWORD error = ::GetLastError();
    if (handle == INVALID_HANDLE_VALUE) {
        if (missing)
            *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        Fail(reason, IsFolder(path) ? "it is not a regular file" : SystemMessage(error));
        return INVALID_HANDLE_VALUE;
    }
    const bool created =
        disposition == CREATE_NEW || (disposition == OPEN_ALWAYS && error != ERROR_ALREADY_EXISTS);
    BY_HANDLE_FILE_INFORMATION info{};
    const char* refused = nullptr;
    // The folder check comes before the reparse check, so a link that is marked as a directory is
    // reported as not a regular file.
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        refused = "it is not a regular file";
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        refused = "it is a symbolic link, which is not followed";
    if (refused) {
        ::CloseHandle(handle);
        Fail(reason, refused);
        return INVALID_HANDLE_VALUE;
    }
    if (made)
        *made = created;
    return handle;
}

int OpenPath(const std::wstring& path, FileAccess access, std::string* reason, bool* missing) {
    HANDLE handle = OpenHandle(path, access, reason, missing, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    return Descriptor(handle, access, reason);
}

// How long the root of a full path is: "C:\" or "\\server\share\".
std::size_t RootLength(const std::wstring& path) {
    // For example, "C:\data" gives 3, which keeps "C:\" as the root.
    if (path.size() >= 3 && path[1] == L':')
        return 3;
    // For example, "\\srv\sh\d" has its server separator at index 5 and its share separator at 8,
    // so the root length is 9 ("\\srv\sh\"). A path that has no share part counts as root in full.
    if (path.rfind(L"\\\\", 0) == 0) {
        const std::size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos)
            return path.size();
        const std::size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    // Any other form, such as "\foo", is taken to have a one-character root.
    return 1;
}

// Writes the low 32 bits as 8 hex digits, least significant digit first. For example, 0x1a gives
// "a1000000".
std::string Hex(unsigned long long value) {
    constexpr const char* Digits = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 8; ++i, value >>= 4)
        text += Digits[value & 15];
    return text;
}

// Writes in chunks of at most 2^30 bytes so each size fits a DWORD. A write that reports zero
// bytes counts as failure, which keeps the loop from spinning. Empty input succeeds without
// writing anything.
bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(handle, bytes.data(), want, &wrote, nullptr) || wrote == 0)
            return false;
        bytes.remove_prefix(wrote);
    }
    return true;
}

} // namespace

// Shared through shared_ptr so that a Lock and a HandlePath keep the folder handle open, and the
// path still names the same folder, for as long as they live.
struct HeldFolder::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path; // full, without a separator at its end
    ~Native() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    // Does no checking of its own; every caller first passes the name through IsPlainName.
    std::wstring File(std::string_view name) const { return path + L"\\" + Wide(name); }
};

struct HeldFolder::Lock::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Holding the folder keeps its handle open, and its deletion blocked, until the lock is
    // released.
    std::shared_ptr<HeldFolder::Native> folder;
};

std::shared_ptr<HeldFolder::Native>
HeldFolder::OpenChecked(const std::string& path, std::string* reason, FolderRefusal* refusal) {
    auto fail = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return std::shared_ptr<Native>();
    };
    const std::wstring given = Wide(path);
    // The first call returns the needed size including the terminator, and the second returns the
    // length without it. A length at or above the size means the call did not fit the buffer, and
    // the path is refused.
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (size == 0 || length == 0 || length >= size)
        return fail(SystemMessage(::GetLastError()));
    full.resize(length);
    const std::size_t root = RootLength(full);
    // Trims trailing separators only down to the root, so "C:\data\" becomes "C:\data" while "C:\"
    // stays as it is.
    while (full.size() > root && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();

    // No deletion is shared: while this handle is open the folder cannot be renamed or
    // removed, so its path keeps naming it.
    auto native = std::make_shared<Native>();
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
    native->handle = ::CreateFileW(full.c_str(), FILE_LIST_DIRECTORY | READ_CONTROL | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (native->handle == INVALID_HANDLE_VALUE)
        return fail(SystemMessage(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(native->handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return fail("it is not a folder");
    native->path = full;

    // The folder itself is checked against WriteRights. A refusal records its path and trust, with
    // false meaning the folder itself and not one above it.
    const FileTrust own = TrustOfHandle(native->handle, WriteRights);
    if (!own.Accepted()) {
        if (refusal)
            *refusal = FolderRefusal{Utf8(full), own, false, {}};
        return fail("another user could change it");
    }
    // Walks up through every ancestor, including the root. For example, "C:\a\b" checks "C:\a" and
    // then "C:\", and the loop stops once the path is only the root.
    for (std::wstring above = full; above.size() > root;) {
        const std::size_t cut = above.find_last_of(L"\\/");
        if (cut == std::wstring::npos)
            break;
        // The root keeps its separator (C:\ as such), every other folder has none at its end.
        above.resize(std::max(cut, root));
        const FileTrust trust = TrustOfPath(above, ReplaceRights);
        if (!trust.Accepted()) {
            if (refusal)
                *refusal = FolderRefusal{Utf8(above), trust, true, {}};
            return fail("another user could put a folder of their own in its place");
        }
    }
    return native;
}

bool HeldFolder::Removed(const Native&) {
    // A held folder cannot be removed: it shares no deletion.
    return false;
}

int HeldFolder::OpenUnheld(const std::string& utf8Path, FileAccess access, std::string* reason) {
    return OpenPath(Wide(utf8Path), access, reason, nullptr);
}

bool HeldFolder::MakeFolders(const std::string& utf8Path, std::string* reason) {
    const std::wstring given = Wide(utf8Path);
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (size == 0 || length == 0 || length >= size)
        return Refuse(reason, SystemMessage(::GetLastError()));
    full.resize(length);
    // Visits every separator and the end of the path, and creates each prefix in turn. For
    // example, "C:\a\b" creates "C:\a" and then "C:\a\b". Prefixes that end in a separator, such
    // as the root or a doubled separator, are skipped.
    for (std::size_t end = RootLength(full); end <= full.size(); ++end) {
        if (end < full.size() && full[end] != L'\\' && full[end] != L'/')
            continue;
        const std::wstring prefix = full.substr(0, end);
        if (prefix.empty() || prefix.back() == L'\\' || prefix.back() == L'/')
            continue;
        if (::CreateDirectoryW(prefix.c_str(), Private(true)))
            continue;
        const DWORD error = ::GetLastError();
        // A folder that already exists is accepted and keeps its own security; only new folders
        // get the private descriptor. A file at that spot is refused.
        if (error == ERROR_ALREADY_EXISTS && IsFolder(prefix))
            continue;
        return Refuse(reason, error == ERROR_ALREADY_EXISTS ? "a file is where a folder should be"
                                                            : SystemMessage(error));
    }
    return true;
}

int HeldFolder::OpenIn(std::string_view name, FileAccess access, std::string* reason,
                       bool* missing) {
    // Cleared before Current is called, so it reads false even when the folder is unavailable.
    if (missing)
        *missing = false;
    const std::shared_ptr<Native> native = Current(reason);
    if (!native)
        return -1;
    if (!IsPlainName(name))
        return Fail(reason, "it is no file of the data folder");
    return OpenPath(native->File(name), access, reason, missing);
}

bool HeldFolder::Replace(std::string_view name, std::string_view bytes, std::string* reason) {
    const std::shared_ptr<Native> native = Current(reason);
    if (!native)
        return false;
    if (!IsPlainName(name))
        return Refuse(reason, "it is no file of the data folder");
    // The counter is shared by all calls in the process, so two concurrent replaces are unlikely
    // to choose the same temporary name.
    static std::atomic<unsigned> serial{0};
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Up to 16 names are tried. Only a name collision (ERROR_FILE_EXISTS) leads to another try;
    // any other error stops at once. The temporary sits in the same folder, so the move below is a
    // rename.
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        const unsigned long long salt =
            (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
            (serial++ * 2654435761u) ^ ::GetTickCount64();
        temporary = native->File("." + std::string(name) + "." + Hex(salt));
        // Share mode 0 keeps the temporary exclusive while it is being written.
        handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, Private(false), CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return Refuse(reason, SystemMessage(::GetLastError()));
    // The data is flushed to disk before the rename, so the target is never replaced by a file
    // whose contents are still unwritten.
    const bool written = WriteAll(handle, bytes) && ::FlushFileBuffers(handle);
    // Captured before CloseHandle, which could overwrite the last error.
    const DWORD writeError = ::GetLastError();
    ::CloseHandle(handle);
    const std::wstring target = native->File(name);
    if (written && ::MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Reports the error of whichever step failed: the write or flush, or else the move. The
    // temporary is deleted on both failure paths.
    const DWORD error = written ? ::GetLastError() : writeError;
    ::DeleteFileW(temporary.c_str());
    return Refuse(reason, IsFolder(target) ? "it is not a regular file" : SystemMessage(error));
}

bool HeldFolder::Remove(std::string_view name, std::string* reason) {
    const std::shared_ptr<Native> native = Current(reason);
    if (!native)
        return false;
    if (!IsPlainName(name))
        return Refuse(reason, "it is no file of the data folder");
    if (::DeleteFileW(native->File(name).c_str()))
        return true;
    const DWORD error = ::GetLastError();
    // A file that is already absent counts as removed, so repeating a removal succeeds.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return true;
    return Refuse(reason, SystemMessage(error));
}

FileTrust HeldFolder::Trust(std::string_view name) {
    const std::shared_ptr<Native> native = Current(nullptr);
    // An unavailable folder or a bad name gives a default-constructed FileTrust.
    if (!native || !IsPlainName(name))
        return FileTrust();
    return TrustOfPath(native->File(name), WriteRights);
}

HeldFolder::HandlePath HeldFolder::PathThroughHandle(std::string_view name) {
    std::shared_ptr<Native> native = Current(nullptr);
    // Returns the folder together with the path so the caller can keep the folder held while using
    // the path.
    return {native, FilePath(name)};
}

HeldFolder::Lock::Lock(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// Setting the disposition works because TryLock opened this handle with DELETE access, so the file
// goes when the handle closes.
HeldFolder::Lock::~Lock() {
    // Removed as it is let go: the handle is the only one that may delete it.
    FILE_DISPOSITION_INFO dispose{TRUE};
    ::SetFileInformationByHandle(native_->handle, FileDispositionInfo, &dispose, sizeof dispose);
    ::CloseHandle(native_->handle);
}

HeldFolder::LockAttempt HeldFolder::TryLock(std::string_view name, std::string_view holderText,
                                            std::chrono::milliseconds staleAge) {
    LockAttempt attempt;
    const std::shared_ptr<Native> native = Current(&attempt.reason);
    if (!native)
        return attempt;
    if (!IsPlainName(name)) {
        attempt.reason = "it is no file of the data folder";
        return attempt;
    }
    const std::wstring path = native->File(name);
    // Reads up to 4096 bytes from offset 0 through an OVERLAPPED, without regard to the file
    // pointer. A failed read gives an empty string.
    auto holderOf = [](HANDLE handle) {
        std::string text(4096, '\0');
        DWORD got = 0;
        OVERLAPPED at{};
        if (!::ReadFile(handle, text.data(), static_cast<DWORD>(text.size()), &got, &at))
            got = 0;
        text.resize(got);
        return text;
    };
    // A handle that shares reading only is the lock: while it is open no one else can open
    // the file for writing.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ, Private(false), OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const DWORD error = ::GetLastError();
    if (handle == INVALID_HANDLE_VALUE) {
        // A sharing violation or access denial is taken to mean another holder has the lock. Any
        // other error is a plain failure.
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
            attempt.reason = IsFolder(path) ? "it is not a regular file" : SystemMessage(error);
            return attempt;
        }
        attempt.heldByOther = true;
        // This opens with every sharing mode, so it can read the holder's text alongside the
        // holder's read-only sharing. If it cannot open the file, holderText stays empty.
        HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (reader != INVALID_HANDLE_VALUE) {
            attempt.holderText = holderOf(reader);
            ::CloseHandle(reader);
        }
        return attempt;
    }
    const bool made = error != ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        ::CloseHandle(handle);
        attempt.reason = "it is not a regular file";
        return attempt;
    }
    // An existing lock file that holds no text is treated as held while it is younger than
    // staleAge, and taken over once it is older. An existing file that has text is taken over at
    // once, because the open above succeeded.
    if (!made && holderOf(handle).empty()) {
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        const auto ticks = [](const FILETIME& t) {
            return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
        // FILETIME counts 100-ns ticks, so dividing by 10 gives microseconds. For example, a write
        // 2 s ago is 20,000,000 ticks, or 2,000,000 µs. The min makes a write time in the future
        // count as age zero.
        const auto age = std::chrono::microseconds(
            (ticks(now) - std::min(ticks(now), ticks(info.ftLastWriteTime))) / 10);
        if (age < staleAge) {
            ::CloseHandle(handle);
            attempt.heldByOther = true;
            return attempt;
        }
    }
    LARGE_INTEGER start{};
    DWORD wrote = 0;
    // Truncates the file and writes the new holder text from the start. On failure the handle is
    // closed and the file is left in place.
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle) ||
        !::WriteFile(handle, holderText.data(), static_cast<DWORD>(holderText.size()), &wrote,
                     nullptr) ||
        wrote != holderText.size()) {
        attempt.reason = SystemMessage(::GetLastError());
        ::CloseHandle(handle);
        return attempt;
    }
    ::FlushFileBuffers(handle);
    // The lock takes the handle and keeps the folder, and the file is deleted only when the Lock
    // is destroyed.
    auto lock = std::make_unique<Lock::Native>();
    lock->handle = handle;
    lock->folder = native;
    attempt.lock.reset(new Lock(std::move(lock)));
    return attempt;
}

} // namespace kevrola
