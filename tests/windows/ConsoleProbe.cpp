// A GUI-subsystem program like the Windows kevrola, without Qt: connects to a
// console the way kevrola's main() does, then prints a line on each of its
// streams and one through the Win32 output handle, the way Qt's messages go.
//
//   kevrola_ConsoleProbe READY RELEASE
//
// It sets the event READY once it has printed and waits for RELEASE before it
// ends, so a test can read a console that lives only as long as the probe.
#include "platform/WindowsConsole.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace {

const char* LinkName(kevrola::ConsoleLink link) {
    switch (link) {
    case kevrola::ConsoleLink::Unchanged:
        return "Unchanged";
    case kevrola::ConsoleLink::Attached:
        return "Attached";
    case kevrola::ConsoleLink::Allocated:
        return "Allocated";
    case kevrola::ConsoleLink::Failed:
        return "Failed";
    }
    return "?";
}

} // namespace

// WinMain, not main: the entry point MSVC requires of a GUI-subsystem program.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const kevrola::ConsoleStreams streams = kevrola::ConnectConsole();
    std::fprintf(streams.out, "probe out: %s\n", LinkName(streams.link));
    std::fflush(streams.out);
    const char win32[] = "probe win32\r\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), win32, sizeof win32 - 1, &written, nullptr);
    std::fputs("probe err\n", streams.err);
    std::fflush(streams.err);

    const HANDLE ready = __argc == 3 ? ::OpenEventA(EVENT_MODIFY_STATE, FALSE, __argv[1]) : nullptr;
    const HANDLE release = __argc == 3 ? ::OpenEventA(SYNCHRONIZE, FALSE, __argv[2]) : nullptr;
    if (!ready || !release)
        return 4;
    ::SetEvent(ready);
    ::WaitForSingleObject(release, 60000);
    return 3;
}
