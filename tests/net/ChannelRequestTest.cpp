#include "net/ChannelRequest.h"

#include <QtTest>

using kevrola::net::ChannelRequest;
using kevrola::net::ChannelRequestReader;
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
};

void ChannelRequestTest::reads_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<State>("state");
    QTest::addColumn<QList<QByteArray>>("names"); // of a complete seen request
    const QByteArray longest(ChannelRequest::MaxNameBytes, 'a');

    QTest::newRow("show") << QByteArray("kevrola show\n") << State::Complete << QList<QByteArray>{};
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
    for (const ChannelRequest& request : {ChannelRequest{}, seen}) {
        ChannelRequestReader reader;
        QCOMPARE(reader.Feed(request.Bytes()), State::Complete);
        QCOMPARE(int(reader.Request().kind), int(request.kind));
        QCOMPARE(reader.Request().names, request.names);
    }
}

QTEST_APPLESS_MAIN(ChannelRequestTest)
#include "ChannelRequestTest.moc"
