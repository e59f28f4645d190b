#pragma once

#include "monitor/SignalPipe.h"

#include <QObject>

namespace kevrola {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal delivered by the event loop, so the program
// can take its icon down and end with exit code 0. On Windows only Ctrl+C and Ctrl+Break in the
// program's console arrive here (as SIGINT); the session's end reaches the application through
// Qt instead.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void terminationRequested(int signalNumber);

private:
    SignalPipe pipe_;
};

// Ignores SIGXFSZ (where there is one), so a write beyond the file-size limit
// fails with an error instead of ending the process.
void IgnoreFileSizeSignal();

} // namespace kevrola
