#pragma once

#include <string>

namespace kevrola {

// Once the options have been read: overwrites, with "*", the password of every --proxy value in
// the process's own command line, as curl overwrites its -u, so that other users do not read it
// where the system shows a process's command line (/proc/PID/cmdline, ps, top). argv is
// changed in place; on Windows also the command line the system keeps for the process (what
// Task Manager and the process APIs show) and its ANSI copy. Whatever read the command line
// before this call, or keeps a copy of its own, still has the password; so does the length of
// what is overwritten.
void HideProxyPasswords(int argc, char** argv);

// The same for one command line written by Windows' rules (quotes and backslashes as
// CommandLineToArgvW reads them), in place; false when there was nothing to hide. For the
// system's copy on Windows, and for tests on every system.
bool HideProxyPasswordsInCommandLine(std::u16string& line);

} // namespace kevrola
