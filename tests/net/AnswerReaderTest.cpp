#include "net/AnswerReader.h"

#include <QtTest>

using kevrola::net::AnswerReader;
using kevrola::net::MaxHeaderBytes;
using State = AnswerReader::State;
using BodyHandling = AnswerReader::BodyHandling;

namespace {

struct Outcome {
    State state = State::Header;
    QString error;
    int status = 0;
    QByteArray body;
    int headerCompletions = 0;
    bool failedDuringFeed = false;
    bool passedHeader = false; // the reader was in the body when the connection closed
};

// Feeds the answer in pieces of the given sizes (the last one takes the rest), then closes.
Outcome Read(const QByteArray& answer, BodyHandling handling, const QList<qsizetype>& pieces) {
    AnswerReader reader(handling);
    Outcome outcome;
    qsizetype pos = 0;
    auto feed = [&](qsizetype size) {
        const AnswerReader::Result result = reader.Feed(QByteArrayView(answer).sliced(pos, size));
        pos += size;
        outcome.headerCompletions += result.headerCompleted ? 1 : 0;
        outcome.body += result.body.toByteArray();
        outcome.failedDuringFeed = outcome.failedDuringFeed || result.failed;
    };
    for (qsizetype size : pieces) {
        if (pos + size > answer.size())
            break;
        feed(size);
    }
    feed(answer.size() - pos);
    outcome.passedHeader = reader.CurrentState() == State::Body;
    outcome.state = reader.Finish();
    outcome.error = reader.Error();
    outcome.status = reader.StatusCode();
    return outcome;
}

QList<qsizetype> Bytewise(qsizetype size) {
    return QList<qsizetype>(size, 1);
}

QString Describe(const Outcome& o) {
    return QStringLiteral("state %1, status %2, error \"%3\", body %4")
        .arg(int(o.state))
        .arg(o.status)
        .arg(o.error, QString::fromLatin1(o.body.toPercentEncoding()));
}

} // namespace

class AnswerReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsAnswers_data();
    void readsAnswers();
    void limitsHeaderSize_data();
    void limitsHeaderSize();
    void keepsHeaderFields();
    void ignoresInputAfterTheEnd();
};

void AnswerReaderTest::readsAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("head");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");

    const QByteArray binary("a\0b\r\nc\r\n\r\nd\r", 13);

    QTest::newRow("crlf") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                          << false << true << 200 << QByteArray("hello") << QString();
    QTest::newRow("bare lf") << QByteArray("HTTP/1.1 404 Not Found\nServer: x\n\nmissing") << false
                             << true << 404 << QByteArray("missing") << QString();
    QTest::newRow("mixed line ends") << QByteArray("HTTP/1.0 200 OK\nA: 1\r\nB: 2\n\r\nx") << false
                                     << true << 200 << QByteArray("x") << QString();
    QTest::newRow("no reason phrase") << QByteArray("HTTP/1.0 503\r\n\r\nbusy") << false << true
                                      << 503 << QByteArray("busy") << QString();
    QTest::newRow("binary body until close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n") + binary
                                             << false << true << 200 << binary << QString();
    QTest::newRow("body starting with a line end")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\n\r\nrest") << false << true << 200
        << QByteArray("\r\nrest") << QString();
    QTest::newRow("empty body") << QByteArray("HTTP/1.0 204 No Content\r\n\r\n") << false << true
                                << 204 << QByteArray() << QString();
    QTest::newRow("surplus beyond content length dropped")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef") << false << true << 200
        << QByteArray("abc") << QString();
    QTest::newRow("same content length twice")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nab")
        << false << true << 200 << QByteArray("ab") << QString();
    QTest::newRow("identity transfer encoding")
        << QByteArray("HTTP/1.0 200 OK\r\nTransfer-Encoding: identity\r\n\r\nab") << false << true
        << 200 << QByteArray("ab") << QString();
    QTest::newRow("head ignores body and its length")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: x\r\n\r\nxyz")
        << true << true << 200 << QByteArray() << QString();

    QTest::newRow("cut short") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc")
                               << false << false << 200 << QByteArray("abc")
                               << "cut short: received 3 of 10 bytes";
    QTest::newRow("nothing") << QByteArray() << false << false << 0 << QByteArray()
                             << "closed without an answer";
    QTest::newRow("header unfinished")
        << QByteArray("HTTP/1.0 200 OK\r\nServer: x\r\n") << false << false << 200 << QByteArray()
        << "before the answer header was complete (28 bytes received)";
    QTest::newRow("status line unfinished") << QByteArray("HTTP/1.0 20") << false << false << 0
                                            << QByteArray() << "before the answer header";
    QTest::newRow("html instead of an answer")
        << QByteArray("<html>HTTP/1.0 200 OK\r\n\r\n") << false << false << 0 << QByteArray()
        << "not an HTTP answer";
    QTest::newRow("lower case protocol") << QByteArray("http/1.0 200 OK\r\n\r\n") << false << false
                                         << 0 << QByteArray() << "not an HTTP answer";
    QTest::newRow("two digit status") << QByteArray("HTTP/1.0 20 OK\r\n\r\n") << false << false << 0
                                      << QByteArray() << "not an HTTP answer";
    QTest::newRow("four digit status") << QByteArray("HTTP/1.0 2000 OK\r\n\r\n") << false << false
                                       << 0 << QByteArray() << "not an HTTP answer";
    QTest::newRow("two digit version") << QByteArray("HTTP/10.0 200 OK\r\n\r\n") << false << false
                                       << 0 << QByteArray() << "not an HTTP answer";
    QTest::newRow("blank line first") << QByteArray("\r\nHTTP/1.0 200 OK\r\n\r\n") << false << false
                                      << 0 << QByteArray() << "not an HTTP answer";
    QTest::newRow("status line cut by bare cr")
        << QByteArray("HTTP/1.0 200\rOK\r\n\r\n") << false << false << 0 << QByteArray()
        << "not an HTTP answer";
    QTest::newRow("invalid content length")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\n") << false << false << 200
        << QByteArray() << "invalid Content-Length";
    QTest::newRow("negative content length")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n") << false << false << 200
        << QByteArray() << "invalid Content-Length";
    QTest::newRow("huge content length")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n") << false
        << false << 200 << QByteArray() << "invalid Content-Length";
    QTest::newRow("conflicting content lengths")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc")
        << false << false << 200 << QByteArray() << "conflicting Content-Length";
    QTest::newRow("chunked") << QByteArray("HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "5\r\nhello\r\n0\r\n\r\n")
                             << false << false << 200 << QByteArray()
                             << "unsupported Transfer-Encoding";
    QTest::newRow("other transfer coding")
        << QByteArray("HTTP/1.0 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nab")
        << false << false << 200 << QByteArray() << "unsupported Transfer-Encoding";
}

// Every answer gives the same outcome however the connection happens to cut it into pieces.
void AnswerReaderTest::readsAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, head);
    QFETCH(bool, complete);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    const BodyHandling handling = head ? BodyHandling::Ignore : BodyHandling::Keep;

    QList<QList<qsizetype>> cuts = {{}, Bytewise(answer.size())};
    for (qsizetype at = 1; at < answer.size(); ++at)
        cuts.append(QList<qsizetype>{at});

    for (const QList<qsizetype>& pieces : std::as_const(cuts)) {
        const Outcome outcome = Read(answer, handling, pieces);
        const QString context = QStringLiteral("cut %1: %2")
                                    .arg(pieces.size() == 1 ? QString::number(pieces.first())
                                                            : QString::number(pieces.size()),
                                         Describe(outcome));
        QVERIFY2(outcome.state == (complete ? State::Complete : State::Failed),
                 qPrintable(context));
        QVERIFY2(outcome.status == status, qPrintable(context));
        QVERIFY2(outcome.body == body, qPrintable(context));
        QVERIFY2(error.isEmpty() ? outcome.error.isEmpty() : outcome.error.contains(error),
                 qPrintable(context));
        // The header is reported complete once, and only when it was complete and valid.
        QVERIFY2(outcome.headerCompletions == (outcome.passedHeader ? 1 : 0), qPrintable(context));
    }
}

void AnswerReaderTest::limitsHeaderSize_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("error");

    const QByteArray start = "HTTP/1.0 200 OK\r\n";
    const QByteArray fieldStart = "X-Filler: ";
    auto headerOf = [&](qint64 size) {
        // status line, one filler field, blank line: exactly size bytes
        const qint64 filler = size - start.size() - fieldStart.size() - 2 - 2;
        return start + fieldStart + QByteArray(filler, 'f') + "\r\n\r\n";
    };

    QTest::newRow("header at the limit") << headerOf(MaxHeaderBytes) + "body" << true << QString();
    QTest::newRow("header one byte over")
        << headerOf(MaxHeaderBytes + 1) + "body" << false << "answer header larger than 65536";
    QTest::newRow("endless header line")
        << start + QByteArray(MaxHeaderBytes * 2, 'x') << false << "answer header larger than";
    QTest::newRow("endless garbage is reported as garbage")
        << QByteArray(MaxHeaderBytes * 2, 'x') << false << "not an HTTP answer";
}

void AnswerReaderTest::limitsHeaderSize() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, complete);
    QFETCH(QString, error);

    for (const QList<qsizetype>& pieces : {QList<qsizetype>{}, Bytewise(answer.size())}) {
        const Outcome outcome = Read(answer, BodyHandling::Keep, pieces);
        QVERIFY2(outcome.state == (complete ? State::Complete : State::Failed),
                 qPrintable(Describe(outcome)));
        QVERIFY2(error.isEmpty() || outcome.error.contains(error), qPrintable(Describe(outcome)));
        // An oversized header fails as it arrives, not only when the server gives up.
        QCOMPARE(outcome.failedDuringFeed, !complete);
        if (complete)
            QCOMPARE(outcome.body, QByteArray("body"));
    }
}

void AnswerReaderTest::keepsHeaderFields() {
    AnswerReader reader;
    const QByteArray answer = "HTTP/1.0 301 Moved Permanently \r\n"
                              "Location:   http://elsewhere/x  \r\n"
                              "not a field line\r\n"
                              ": no name\r\n"
                              "X-Long: first\r\n"
                              "\t second\r\n"
                              "Content-Length: 0\r\n"
                              "\r\n";
    QVERIFY(reader.Feed(answer).headerCompleted);
    QCOMPARE(reader.Finish(), State::Complete);
    QCOMPARE(reader.StatusCode(), 301);
    QCOMPARE(reader.HeaderValue("location").value_or("-"), QByteArray("http://elsewhere/x"));
    QCOMPARE(reader.HeaderValue("X-LONG").value_or("-"), QByteArray("first second"));
    QVERIFY(!reader.HeaderValue("Missing"));
    QCOMPARE(reader.HeaderFields().size(), 3);
    QCOMPARE(reader.ContentLength().value_or(-1), qint64(0));
    QCOMPARE(reader.HeaderBytes(), qint64(answer.size()));
}

void AnswerReaderTest::ignoresInputAfterTheEnd() {
    AnswerReader failed;
    QVERIFY(failed.Feed("garbage").failed);
    const QString error = failed.Error();
    const AnswerReader::Result later = failed.Feed("HTTP/1.0 200 OK\r\n\r\nbody");
    QVERIFY(!later.headerCompleted);
    QVERIFY(later.body.isEmpty());
    QCOMPARE(failed.Finish(), State::Failed);
    QCOMPARE(failed.Error(), error);

    AnswerReader complete;
    complete.Feed("HTTP/1.0 200 OK\r\n\r\nbody");
    QCOMPARE(complete.Finish(), State::Complete);
    QVERIFY(complete.Feed("more").body.isEmpty());
    QCOMPARE(complete.Finish(), State::Complete);
}

QTEST_GUILESS_MAIN(AnswerReaderTest)
#include "AnswerReaderTest.moc"
