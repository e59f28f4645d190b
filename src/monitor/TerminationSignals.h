#pragma once

#include <QObject>

class QSocketNotifier;

namespace kevrola {

// Turns SIGINT and SIGTERM into a Qt signal delivered by the event loop, so the
// program can take its icon down and end with exit code 0. Also keeps a
// file-size limit from killing the process: a write past it then fails like a
// write to a full disk. On Windows the session's end reaches the application
// through Qt instead, and this object does nothing.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

// Ignores SIGXFSZ (where there is one), so a write beyond the file-size limit
// fails with an error instead of ending the process.
void IgnoreFileSizeSignal();

} // namespace kevrola
