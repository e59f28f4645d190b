#pragma once

namespace kevrola {

// Windows has no SIGINT: Ctrl+C and Ctrl+Break typed in a console reach every program attached
// to it as console control events, handled on a thread Windows starts for each. This calls
// `onBreak` on that thread and tells Windows the event is taken care of, so the program ends
// on its own terms instead of being ended where it stands. One callback at a time; null stops
// watching. False where there are no such events (not Windows) or the handler cannot be set.
bool WatchConsoleBreak(void (*onBreak)());

} // namespace kevrola
