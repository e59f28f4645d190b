#include "platform/ConsoleBreak.h"

#if defined(_WIN32)
#include <atomic>
#include <windows.h>
#endif

namespace kevrola {

#if defined(_WIN32)
namespace {

std::atomic<void (*)()> callback{nullptr};

BOOL WINAPI OnControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE; // closing the console, log-off, shut-down: Windows' own way
    void (*onBreak)() = callback.load();
    if (!onBreak)
        return FALSE;
    onBreak();
    return TRUE;
}

} // namespace

bool WatchConsoleBreak(void (*onBreak)()) {
    // Installed once and left: a handler with no callback passes the event on.
    static const bool installed = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    callback.store(onBreak);
    return installed;
}
#else
bool WatchConsoleBreak(void (*)()) {
    return false;
}
#endif

} // namespace kevrola
