#pragma once

// Windows only: who owns a file or folder and who else may change it, read from its owner and
// its DACL with the system's own security calls. Qt's reading of the ACL asks the system for
// Everyone's effective rights, which Wine answers with every right for every file; the ACEs
// themselves are what Wine keeps, from the Unix owner and mode (the owner of another Unix user
// reads as ANONYMOUS LOGON, a mode's "other" bits as an ACE for Everyone).
#include "platform/FileTrust.h"

#include <string>
#include <windows.h>

namespace kevrola {

// Rights by which someone could change what a file holds, the entries of a folder, or who may.
inline constexpr DWORD WriteRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
// Rights on a folder above the data folder by which someone could put another folder in place
// of the one on the way: remove or rename an entry, itself, or change who may. Making new
// entries is no such right: C:\ grants it to every user, and it takes nothing away.
inline constexpr DWORD ReplaceRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// The verdict on an object with this owner and DACL (null: no DACL, which grants everyone
// everything) for the user whose SID is `user`: the owner must be
// the user, SYSTEM, Administrators or TrustedInstaller; an ACE that grants any of `rights`
// (after generic rights are mapped, and less what earlier deny ACEs took from Everyone or from
// the same trustee) to anyone else makes it untrusted. Inherit-only ACEs do not apply to the
// object itself and are skipped. `readableByOthers` says whether anyone else may read its data.
FileTrust JudgeSecurity(PSID owner, PACL dacl, PSID user, DWORD rights);

// The SID of the user the process runs as; null if it cannot be read. Lives as long as the
// process.
PSID CurrentUserSid();

// Of an object opened with READ_CONTROL; Unchecked where the system keeps no security for it.
FileTrust TrustOfHandle(HANDLE handle, DWORD rights);
// Of the object at `path`, not following a final reparse point; Missing when there is none.
FileTrust TrustOfPath(const std::wstring& path, DWORD rights);

} // namespace kevrola
