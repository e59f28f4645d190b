#include "platform/UnixTrust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace kevrola {

namespace {

std::string UserName(uid_t uid) {
    const passwd* user = ::getpwuid(uid);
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
    for (char** member = g->gr_mem; member && *member; ++member) {
        if (name != *member)
            return false;
    }
    return true;
}

} // namespace

FileTrust TrustOf(const struct stat& info) {
    FileTrust trust;
    const uid_t me = ::geteuid();
    trust.owner = UserName(info.st_uid);
    trust.group = GroupName(info.st_gid);
    trust.mode = static_cast<unsigned>(info.st_mode & 07777);
    trust.sticky = (info.st_mode & S_ISVTX) != 0;
    trust.ownerIsUserOrRoot = info.st_uid == me || info.st_uid == 0;
    const bool privateGroup = IsPrivateGroup(info.st_gid, me);
    trust.readableByOthers =
        (info.st_mode & S_IROTH) != 0 || ((info.st_mode & S_IRGRP) != 0 && !privateGroup);
    if (!trust.ownerIsUserOrRoot)
        trust.verdict = FileTrust::Verdict::OtherOwner;
    // Sticky or not: in a folder everyone may write, anyone can put a name
    // there before the program does.
    else if ((info.st_mode & S_IWOTH) != 0)
        trust.verdict = FileTrust::Verdict::WritableByAll;
    else if ((info.st_mode & S_IWGRP) != 0 && !privateGroup)
        trust.verdict = FileTrust::Verdict::WritableByGroup;
    else
        trust.verdict = FileTrust::Verdict::Trusted;
    return trust;
}

} // namespace kevrola
