#include "monitor/TerminationSignals.h"

#if !defined(_WIN32)
#include <csignal>
#endif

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
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}
#endif

} // namespace kevrola
