// A GUI-subsystem program like the Windows kevrola, without Qt: connects to a
// console the way kevrola's main() does and prints one line on each stream.
//
//   kevrola_ConsoleProbe [READY RELEASE]
//
// With two event names it sets READY once it has printed and waits for RELEASE
// before it ends, so a test can read a console that lives only as long as the
// probe.
#include "monitor/WindowsConsole.h"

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
    std::fputs("probe err\n", streams.err);
    std::fflush(streams.err);
    if (__argc >= 3) {
        const HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, __argv[1]);
        const HANDLE release = ::OpenEventA(SYNCHRONIZE, FALSE, __argv[2]);
        if (!ready || !release)
            return 4;
        ::SetEvent(ready);
        ::WaitForSingleObject(release, 60000);
    }
    return 3;
}
