#include "monitor/SignalPipe.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <csignal>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

using kevrola::SignalPipe;

namespace {

constexpr int WaitMs = 10000;

// The signal's number, as caught() carries it, for each emission so far.
QList<int> Numbers(const QSignalSpy& spy) {
    QList<int> numbers;
    for (const QList<QVariant>& arguments : spy)
        numbers.append(arguments.at(0).toInt());
    return numbers;
}

#ifdef Q_OS_LINUX
QSet<int> OpenSockets() {
    QSet<int> sockets;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        if (entry.symLinkTarget().contains(QLatin1String("socket:")))
            sockets.insert(entry.fileName().toInt());
    }
    return sockets;
}
#endif

bool HasDefaultAction(int signalNumber) {
    struct sigaction current = {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

} // namespace

class SignalPipeTest : public QObject {
    Q_OBJECT

private slots:
    void deliversSignalsInOrder();
    void keepsErrnoWhenThePipeIsFull();
    void setsCloseOnExecAndNonBlocking();
    void watchesOneAtATimeAndRestoresDefaults();
};

void SignalPipeTest::deliversSignalsInOrder() {
    SignalPipe pipe;
    QSignalSpy spy(&pipe, &SignalPipe::caught);
    QVERIFY(pipe.Watch({SIGUSR1}));
    QVERIFY(pipe.Watch({SIGUSR2})); // adds to what is watched

    ::raise(SIGUSR1);
    ::raise(SIGUSR2);
    ::raise(SIGUSR1);
    // Nothing is emitted from inside the handler, only from the event loop.
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, WaitMs);
    QCOMPARE(Numbers(spy), (QList<int>{SIGUSR1, SIGUSR2, SIGUSR1}));
}

// Once the pipe is full the handler's write fails; the interrupted code must not see that in
// errno, and the handler must not block. Once the event loop has read from it, signals get
// through again.
void SignalPipeTest::keepsErrnoWhenThePipeIsFull() {
    constexpr int Raises = 20000;
    constexpr int Sentinel = EDOM;
    SignalPipe pipe;
    QSignalSpy spy(&pipe, &SignalPipe::caught);
    QVERIFY(pipe.Watch({SIGUSR1, SIGUSR2}));

    for (int i = 0; i < Raises; ++i) {
        errno = Sentinel;
        ::raise(SIGUSR1);
        QCOMPARE(errno, Sentinel);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), WaitMs);
    ::raise(SIGUSR2);
    QTRY_VERIFY_WITH_TIMEOUT(spy.last().at(0).toInt() == SIGUSR2, WaitMs);
    const QList<int> numbers = Numbers(spy);
    if (numbers.count(SIGUSR1) == Raises)
        QSKIP("the socket pair took every byte, so no write failed");
}

void SignalPipeTest::setsCloseOnExecAndNonBlocking() {
#ifdef Q_OS_LINUX
    const QSet<int> before = OpenSockets();
    SignalPipe pipe;
    QVERIFY(pipe.Watch({SIGUSR1}));
    const QSet<int> added = OpenSockets() - before;
    QCOMPARE(added.size(), 2);
    for (int fd : added) {
        QVERIFY2(::fcntl(fd, F_GETFD) & FD_CLOEXEC, qPrintable(QString::number(fd)));
        QVERIFY2(::fcntl(fd, F_GETFL) & O_NONBLOCK, qPrintable(QString::number(fd)));
    }
#else
    QSKIP("needs /proc to find the socket pair");
#endif
}

void SignalPipeTest::watchesOneAtATimeAndRestoresDefaults() {
    {
        SignalPipe first;
        QVERIFY(first.Watch({SIGUSR1}));
        QVERIFY(!HasDefaultAction(SIGUSR1));

        SignalPipe second;
        errno = 0;
        QVERIFY(!second.Watch({SIGUSR2}));
        QCOMPARE(errno, EBUSY);
        QVERIFY(HasDefaultAction(SIGUSR2));
    }
    QVERIFY(HasDefaultAction(SIGUSR1));

    SignalPipe later;
    QSignalSpy spy(&later, &SignalPipe::caught);
    QVERIFY(later.Watch({SIGUSR2}));
    ::raise(SIGUSR2);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, WaitMs);
    QCOMPARE(Numbers(spy), QList<int>{SIGUSR2});
}

QTEST_GUILESS_MAIN(SignalPipeTest)
#include "SignalPipeTest.moc"
