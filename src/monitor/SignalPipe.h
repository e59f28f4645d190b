#pragma once

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace kevrola {

// Turns POSIX signals into a Qt signal delivered by the event loop. The handler only writes the
// signal's number to a socket pair, about the one thing that is safe to do there; the event loop
// reads it and emits caught(). A handler cannot tell objects apart, so only one may watch at a
// time in a process. The signals it watched get their default action back when it goes.
//
// Windows has no such signals: there SIGINT stands for Ctrl+C and Ctrl+Break in the program's
// console (platform/ConsoleBreak.h), and the other numbers are accepted and never caught.
class SignalPipe : public QObject {
    Q_OBJECT

public:
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // May be called again to add signals. False, with errno set, when the socket pair or a
    // handler could not be set up, or (EBUSY) when another object is watching already.
    bool Watch(std::initializer_list<int> signalNumbers);

signals:
    void caught(int signalNumber);

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
    std::vector<int> watched_;
};

} // namespace kevrola
