#pragma once

#include <string>

namespace kevrola {

// Whether the program may take what a file or folder holds as the user's own:
// the settings name a program to run, and the folder decides where the
// history goes. Trusted is what the user or root owns and no other user can
// write; a group may write only where it is the user's private group (the
// group of the user's own name, with no other members).
//
// On Windows the owner must be the user, SYSTEM, Administrators or
// TrustedInstaller, and no other account or group may be granted a right to
// change what the file holds or who may (see WindowsAcl.h). A file system that
// keeps no permissions (FAT, some network shares) gives Unchecked.
struct FileTrust {
    enum class Verdict {
        Missing,
        Trusted,
        OtherOwner,
        WritableByAll,   // every user, or on Windows a group of all or any users
        WritableByGroup, // a group; on Windows another account or group, named in `writer`
        Unchecked,       // the system keeps no owner or permissions here
    };
    Verdict verdict = Verdict::Missing;
    std::string owner;              // the owner's name, or the number where it has none
    std::string group;              // Unix: the file's group
    std::string writer;             // Windows: who else may write it
    unsigned mode = 0;              // Unix: the permission bits, as chmod takes them
    bool sticky = false;            // Unix: a folder whose entries only their owners may rename
    bool ownerIsUserOrRoot = false; // the user's own, root's or (Windows) the system's
    // Someone other than the user and root (on Windows also SYSTEM and
    // Administrators) may read it: the user's private group does not count.
    bool readableByOthers = false;
    std::string reader; // Windows: who else may read it

    bool Accepted() const {
        return verdict == Verdict::Missing || verdict == Verdict::Trusted ||
               verdict == Verdict::Unchecked;
    }
};

} // namespace kevrola
