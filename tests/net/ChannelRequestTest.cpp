#include "net/ChannelRequest.h"

#include <QtTest>

using kevrola::net::ChannelRequest;
using kevrola::net::ChannelRequestReader;
using kevrola::net::ChannelStatus;
using State = ChannelRequestReader::State;

Q_DECLARE_METATYPE(State)

// The request reader without a socket: every request read whole and a byte at a time, so a
// launch that sends in pieces is read as one that sends at once.
class ChannelRequestTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void writtenRequestsReadBack();
    void statusAnswers_data();
    void statusAnswers();
    void statusAnswerReadsBack();
};

void ChannelRequestTest::reads_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<State>("state");
    QTest::addColumn<QList<QByteArray>>("names"); // of a complete seen request
    const QByteArray longest(ChannelRequest::MaxNameBytes, 'a');

    QTest::newRow("show") << QByteArray("kevrola show\n") << State::Complete << QList<QByteArray>{};
    QTest::newRow("status") << QByteArray("kevrola status\n") << State::Complete
                            << QList<QByteArray>{};
    QTest::newRow("status with a count, as if seen")
        << QByteArray("kevrola status 2\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("a status answer, not a request")
        << QByteArray("kevrola status 12 3 4 host\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("show, and bytes after it unread")
        << QByteArray("kevrola show\nkevrola seen x\n") << State::Complete << QList<QByteArray>{};
    QTest::newRow("show without its line end yet")
        << QByteArray("kevrola show") << State::Reading << QList<QByteArray>{};
    QTest::newRow("seen, names of any bytes")
        << QByteArray("kevrola seen 3\nanna\n a,b \xff\n\n") << State::Complete
        << QList<QByteArray>{"anna", " a,b \xff", ""};
    QTest::newRow("seen, a count with blanks")
        << QByteArray("kevrola seen  2 \nx\ny\n") << State::Complete << QList<QByteArray>{"x", "y"};
    QTest::newRow("seen, a name still to come")
        << QByteArray("kevrola seen 2\nanna\n") << State::Reading << QList<QByteArray>{};
    QTest::newRow("seen, the longest name") << QByteArray("kevrola seen 1\n") + longest + '\n'
                                            << State::Complete << QList<QByteArray>{longest};
    QTest::newRow("seen, a name one byte too long")
        << QByteArray("kevrola seen 1\n") + longest + "a\n"
        << State::Refused << QList<QByteArray>{};
    QTest::newRow("seen, a name too long and no line end")
        << QByteArray("kevrola seen 1\n") + longest + "aa" << State::Refused << QList<QByteArray>{};
    QTest::newRow("seen, no names")
        << QByteArray("kevrola seen 0\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("seen, too many")
        << QByteArray("kevrola seen 1001\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("seen, a negative count")
        << QByteArray("kevrola seen -1\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("seen, not a count")
        << QByteArray("kevrola seen x\nanna\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("an answer, not a request")
        << QByteArray("kevrola shown\n") << State::Refused << QList<QByteArray>{};
    QTest::newRow("a first line too long")
        << QByteArray("kevrola seen 1") + QByteArray(60, ' ') + "\nanna\n"
        << State::Refused << QList<QByteArray>{};
    QTest::newRow("no line end within the first line's bound")
        << QByteArray(ChannelRequest::MaxFirstLineBytes + 1, 'k') << State::Refused
        << QList<QByteArray>{};
    QTest::newRow("CR LF is not the protocol's line end")
        << QByteArray("kevrola show\r\n") << State::Refused << QList<QByteArray>{};
}

void ChannelRequestTest::reads() {
    QFETCH(QByteArray, stream);
    QFETCH(State, state);
    QFETCH(QList<QByteArray>, names);
    for (const bool bytewise : {false, true}) {
        ChannelRequestReader reader;
        if (bytewise) {
            for (qsizetype i = 0; i < stream.size(); ++i)
                reader.Feed(QByteArrayView(stream).sliced(i, 1));
        } else {
            reader.Feed(stream);
        }
        QCOMPARE(reader.CurrentState(), state);
        if (state == State::Complete)
            QCOMPARE(reader.Request().names, names);
    }
}

void ChannelRequestTest::writtenRequestsReadBack() {
    ChannelRequest seen;
    seen.kind = ChannelRequest::Kind::Seen;
    seen.names = {"anna", "", " b,c \xff"};
    ChannelRequest status;
    status.kind = ChannelRequest::Kind::Status;
    for (const ChannelRequest& request : {ChannelRequest{}, seen, status}) {
        ChannelRequestReader reader;
        QCOMPARE(reader.Feed(request.Bytes()), State::Complete);
        QCOMPARE(int(reader.Request().kind), int(request.kind));
        QCOMPARE(reader.Request().names, request.names);
    }
}

void ChannelRequestTest::statusAnswers_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("good");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<qint64>("users"); // -1: none, no poll yet
    QTest::addColumn<qint64>("games");
    QTest::addColumn<QByteArray>("server");
    QTest::newRow("polled") << QByteArray("kevrola status 4242 12 3 eu.example:8155") << true
                            << qint64(4242) << qint64(12) << qint64(3)
                            << QByteArray("eu.example:8155");
    QTest::newRow("no poll yet") << QByteArray("kevrola status 7 - - https://[::1]:8443") << true
                                 << qint64(7) << qint64(-1) << qint64(-1)
                                 << QByteArray("https://[::1]:8443");
    QTest::newRow("a million users")
        << QByteArray("kevrola status 1 1000000 0 h") << true << qint64(1) << qint64(1000000)
        << qint64(0) << QByteArray("h");
    const auto bad = [](const char* name, const QByteArray& line) {
        QTest::newRow(name) << line << false << qint64(0) << qint64(0) << qint64(0) << QByteArray();
    };
    bad("another answer", "kevrola shown");
    bad("the request", "kevrola status");
    bad("no server", "kevrola status 1 2 3");
    bad("a blank in the server", "kevrola status 1 2 3 a b");
    bad("a control character in the server", "kevrola status 1 2 3 a\x1b[2J");
    bad("pid 0", "kevrola status 0 2 3 h");
    bad("a negative count", "kevrola status 1 -2 3 h");
    bad("a count and a dash", "kevrola status 1 2 - h");
    bad("a count past any roster", "kevrola status 1 1234567890123 3 h");
    bad("a pid with a sign", "kevrola status +1 2 3 h");
    bad("two blanks", "kevrola status  1 2 3 h");
    bad("too long", "kevrola status 1 2 3 " + QByteArray(ChannelStatus::MaxBytes, 'h'));
}

// What a holder says of itself is read strictly: a list of profiles prints it.
void ChannelRequestTest::statusAnswers() {
    QFETCH(QByteArray, line);
    QFETCH(bool, good);
    const std::optional<ChannelStatus> status = ChannelStatus::Parse(line);
    QCOMPARE(bool(status), good);
    if (!good)
        return;
    QTEST(status->pid, "pid");
    QTEST(status->users.value_or(-1), "users");
    QTEST(status->games.value_or(-1), "games");
    QTEST(status->server, "server");
}

void ChannelRequestTest::statusAnswerReadsBack() {
    ChannelStatus status;
    status.pid = 31337;
    status.server = "https://game.example";
    for (const bool polled : {false, true}) {
        if (polled) {
            status.users = 1000000;
            status.games = 0;
        }
        QByteArray bytes = status.Bytes();
        QVERIFY(bytes.endsWith('\n'));
        bytes.chop(1);
        const std::optional<ChannelStatus> back = ChannelStatus::Parse(bytes);
        QVERIFY2(back, bytes.constData());
        QCOMPARE(back->pid, status.pid);
        QCOMPARE(back->users, status.users);
        QCOMPARE(back->games, status.games);
        QCOMPARE(back->server, status.server);
    }
    // What the line cannot carry does not end it or split it.
    status.server = "a b\nc";
    QByteArray bytes = status.Bytes();
    bytes.chop(1);
    QCOMPARE(ChannelStatus::Parse(bytes).value_or(ChannelStatus()).server, QByteArray("a?b?c"));
}

QTEST_APPLESS_MAIN(ChannelRequestTest)
#include "ChannelRequestTest.moc"
