/*
 * Judges a path with one lookup and returns a FileTrust whose verdict starts as Missing and stays
 * Missing when the path cannot be reached. On Windows it only converts the UTF-8 path to UTF-16
 * and reports Trusted when the file's attributes can be read. On Unix it fills in the owner, group
 * and mode, then reports the first rule that fails, tested in this order: owner, write by all,
 * write by group. The helpers look up names and the user's private group in the password and group
 * databases.
 */
#include "platform/FileTrust.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kevrola {

#if defined(_WIN32)
FileTrust CheckFileTrust(const std::string& utf8Path) {
    FileTrust trust;
    // The first call, with no buffer, only counts the UTF-16 units needed; the second fills a
    // string of exactly that size.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8Path.data(),
                                             static_cast<int>(utf8Path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8Path.data(), static_cast<int>(utf8Path.size()),
                          wide.data(), length);
    if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        trust.verdict = FileTrust::Verdict::Trusted;
    return trust;
}
#else
namespace {

std::string UserName(uid_t uid) {
    const passwd* user = ::getpwuid(uid);
    // Falls back to the number: uid 1001 with no entry gives "1001".
    return user ? std::string(user->pw_name) : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? std::string(g->gr_name) : std::to_string(gid);
}

// The user's own group, as Debian makes one per user: the user's primary
// group, of the user's name, with no members listed besides.
bool IsPrivateGroup(gid_t gid, uid_t uid) {
    const passwd* user = ::getpwuid(uid);
    if (!user || user->pw_gid != gid)
        return false;
    const std::string name = user->pw_name;
    const group* g = ::getgrgid(gid);
    if (!g || name != g->gr_name)
        return false;
    // Every listed member must be the user: a group alice listing alice and bob is not private,
    // one listing nobody is.
    for (char** member = g->gr_mem; member && *member; ++member) {
        if (name != *member)
            return false;
    }
    return true;
}

} // namespace

FileTrust CheckFileTrust(const std::string& utf8Path) {
    FileTrust trust;
    struct stat info {};
    // stat follows a symbolic link, so this judges what the link points at; on failure the default
    // Missing comes back with empty names.
    if (::stat(utf8Path.c_str(), &info) != 0)
        return trust;
    const uid_t me = ::geteuid();
    trust.owner = UserName(info.st_uid);
    trust.group = GroupName(info.st_gid);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type: a
    // regular file of mode 0100644 gives 0644.
    trust.mode = static_cast<unsigned>(info.st_mode & 07777);
    // The order decides what is reported: a world-writable file of another user is OtherOwner.
    if (info.st_uid != me && info.st_uid != 0)
        trust.verdict = FileTrust::Verdict::OtherOwner;
    // Sticky or not: in a folder everyone may write, anyone can put a name
    // there before the program does.
    else if ((info.st_mode & S_IWOTH) != 0)
        trust.verdict = FileTrust::Verdict::WritableByAll;
    else if ((info.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(info.st_gid, me))
        trust.verdict = FileTrust::Verdict::WritableByGroup;
    else
        trust.verdict = FileTrust::Verdict::Trusted;
    return trust;
}
#endif

} // namespace kevrola
