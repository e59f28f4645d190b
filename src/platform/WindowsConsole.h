#pragma once

#include <cstdio>

namespace kevrola {

// How the program's printed text found a console.
enum class ConsoleLink {
    // Not Windows, or both streams already led somewhere: a console, a file, a pipe.
    Unchanged,
    // The console of the process that started the program (the cmd or PowerShell
    // window it was typed in), or the one it already had.
    Attached,
    // The parent had no console, so the program opened one of its own.
    Allocated,
    // No console could be had; the text is lost, as it was before.
    Failed,
};

// Where the program's own text goes: the history lines and help on `out`, the
// errors on `err`.
struct ConsoleStreams {
    std::FILE* out;
    std::FILE* err;
    ConsoleLink link;
};

// stdout and stderr as they are, for a run that prints nothing.
ConsoleStreams StandardStreams();

// The Windows program is a GUI-subsystem program, which starts without a
// console: Explorer and log-in must show no console window. What the command
// line asks to print (--console, --help, --version, a bad option) would then go
// nowhere. This connects each of stdout and stderr that leads nowhere to the
// parent's console, or to a new console when the parent has none. A stream the
// parent redirected to a file or a pipe stays where it is. Call it once, before
// anything is printed. Does nothing elsewhere.
ConsoleStreams ConnectConsole();

// True when `stream` is a terminal (a console on Windows), where text may be
// taken for the terminal's own commands; false for a file or a pipe.
bool IsTerminal(std::FILE* stream);

} // namespace kevrola
