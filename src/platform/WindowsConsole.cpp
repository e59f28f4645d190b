#include "platform/WindowsConsole.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kevrola {

ConsoleStreams StandardStreams() {
    return {stdout, stderr, ConsoleLink::Unchanged};
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
    return ::_isatty(::_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}

#if defined(_WIN32)
namespace {

bool LeadsSomewhere(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// `stream` on the console, or `stream` itself when the console cannot be opened.
std::FILE* OnConsole(std::FILE* stream, DWORD which) {
    std::FILE* reopened = std::freopen("CONOUT$", "w", stream);
    if (!reopened) {
        // Some C libraries, Wine's among them, refuse to reopen a standard
        // stream that started without a handle; a stream of our own stands in.
        const int fd = ::_open("CONOUT$", _O_WRONLY | _O_TEXT);
        reopened = fd >= 0 ? ::_fdopen(fd, "w") : nullptr;
        if (!reopened) {
            if (fd >= 0)
                ::_close(fd);
            return stream;
        }
    }
    // Code that writes through the Win32 handle instead of the C library (Qt's
    // messages among it) must reach the same console.
    ::SetStdHandle(which, reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(reopened))));
    return reopened;
}

} // namespace

ConsoleStreams ConnectConsole() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    const bool outLeads = LeadsSomewhere(out);
    const bool errLeads = LeadsSomewhere(err);
    ConsoleStreams streams = StandardStreams();
    if (outLeads && errLeads)
        return streams;

    // Access denied means the process has a console already: Wine, for one,
    // gives a GUI program the console of the program that started it.
    if (::AttachConsole(ATTACH_PARENT_PROCESS) || ::GetLastError() == ERROR_ACCESS_DENIED) {
        streams.link = ConsoleLink::Attached;
    } else if (::AllocConsole()) {
        streams.link = ConsoleLink::Allocated;
        // Windows gives a new console all three standard handles, the
        // redirected ones too (Wine keeps those): they go back.
        if (outLeads)
            ::SetStdHandle(STD_OUTPUT_HANDLE, out);
        if (errLeads)
            ::SetStdHandle(STD_ERROR_HANDLE, err);
    } else {
        streams.link = ConsoleLink::Failed;
        return streams;
    }
    // stdin stays unconnected: the program reads nothing, and reading from the
    // parent's console would take the keys typed at its prompt.
    if (!outLeads)
        streams.out = OnConsole(stdout, STD_OUTPUT_HANDLE);
    if (!errLeads)
        streams.err = OnConsole(stderr, STD_ERROR_HANDLE);
    return streams;
}
#else
ConsoleStreams ConnectConsole() {
    return StandardStreams();
}
#endif

} // namespace kevrola
