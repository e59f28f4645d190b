#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

namespace kevrola::demo {

// Turns POSIX signals into a Qt signal delivered by the event loop. The handler itself only
// writes one byte to a socket pair, the one thing that is safe to do there. One instance per
// process.
class SignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    // False (with errno set) when the socket pair or a handler could not be set up.
    bool watch(std::initializer_list<int> signalNumbers);

signals:
    void caught(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kevrola::demo
