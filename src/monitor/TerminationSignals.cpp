#include "monitor/TerminationSignals.h"

#include <csignal>

namespace kevrola {

#if !defined(_WIN32)
void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    connect(&pipe_, &SignalPipe::caught, this, &TerminationSignals::terminationRequested);
    // Should this fail, the signals keep their default action: the program still ends, only
    // without taking its icon down first.
    pipe_.Watch({SIGINT, SIGTERM, SIGHUP});
}
#else
void IgnoreFileSizeSignal() {}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    connect(&pipe_, &SignalPipe::caught, this, &TerminationSignals::terminationRequested);
    // Ctrl+C in the console the program was started from; without a console there is none.
    pipe_.Watch({SIGINT});
}
#endif

} // namespace kevrola
