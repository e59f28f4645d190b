#pragma once

#include <string>

namespace kevrola {

// Whether the program may take what a file or folder holds as the user's own:
// the settings name a program to run, and the folder decides where the
// history goes. Trusted is what the user or root owns and no other user can
// write; a group may write only where it is the user's private group (the
// group of the user's own name, with no other members).
struct FileTrust {
    enum class Verdict { Missing, Trusted, OtherOwner, WritableByAll, WritableByGroup };
    Verdict verdict = Verdict::Missing;
    std::string owner; // the owner's name, or the number where it has none
    std::string group;
    unsigned mode = 0; // the permission bits, as chmod takes them
};

// Follows a symbolic link: what counts is the file that is read. On Windows,
// where the owner and the ACL are Qt's to ask, only Missing or Trusted.
FileTrust CheckFileTrust(const std::string& utf8Path);

} // namespace kevrola
