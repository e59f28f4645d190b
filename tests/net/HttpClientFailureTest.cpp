#include "net/ClientTestBase.h"
#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestHttpServer.h"
#include "support/Wine.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;
using namespace std::chrono_literals;

namespace {

enum class Target { Server, ClosedPort, UnknownHost, BadAddress };
enum class Before { NoFile, OldFile, DirectoryInTheWay };

const QByteArray OldContent = "old status file\n";

QByteArray HeaderAnnouncing(int length) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Before)

class HttpClientFailureTest : public ClientTestBase {
    Q_OBJECT

private slots:
    void reportsFailure_data();
    void reportsFailure();
    void timeoutCoversTheWholeRequest();
    void reportsFailedWrite();
};

void HttpClientFailureTest::reportsFailure_data() {
    QTest::addColumn<Target>("target");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("timeoutMs"); // 0: the default
    QTest::addColumn<Before>("before");
    QTest::addColumn<QStringList>("mentions"); // {endpoint}: 127.0.0.1:<port>, {file}: the path
    QTest::addColumn<bool>("untouched");       // else the file holds what the body brought
    QTest::addColumn<QByteArray>("arrived");

    const Step none;
    const QByteArray cutHeader = "HTTP/1.0 200 OK\r\nContent-Le";
    const QByteArray noLength = "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n";
    const QByteArray chunked =
        "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfresh\r\n0\r\n\r\n";
    QByteArray hugeHeader = "HTTP/1.0 200 OK\r\n";
    while (hugeHeader.size() <= 70 * 1024)
        hugeHeader += "X-Filler: " + QByteArray(100, 'f') + "\r\n";
    hugeHeader += "\r\nbody";

    QTest::newRow("refused") << Target::ClosedPort << none << 0 << Before::NoFile
                             << QStringList{"connection refused", "{endpoint}"} << true
                             << QByteArray();
    QTest::newRow("refused, old file kept")
        << Target::ClosedPort << none << 0 << Before::OldFile << QStringList{"connection refused"}
        << true << QByteArray();
    QTest::newRow("unknown host") << Target::UnknownHost << none << 0 << Before::OldFile
                                  << QStringList{"cannot resolve host \"status.invalid\"",
                                                 "Host not found"}
                                  << true << QByteArray();
    QTest::newRow("bad address") << Target::BadAddress << none << 0 << Before::NoFile
                                 << QStringList{"invalid address", "bad port"} << true
                                 << QByteArray();
    QTest::newRow("reset before the header")
        << Target::Server << Step::ResetAfter(cutHeader) << 0 << Before::NoFile
        << QStringList{"reset before the answer header", "{endpoint}"} << true << QByteArray();
    QTest::newRow("reset before any byte, old file kept")
        << Target::Server << Step::ResetAfter({}) << 0 << Before::OldFile
        << QStringList{"reset before the answer header"} << true << QByteArray();
    QTest::newRow("reset in the body")
        << Target::Server << Step::ResetAfter(noLength + "partial") << 0 << Before::OldFile
        << QStringList{"reset during the body (received 7 bytes)", "{endpoint}"} << false
        << QByteArray("partial");
    QTest::newRow("reset in the body, length announced")
        << Target::Server << Step::ResetAfter(HeaderAnnouncing(100) + "partial") << 0
        << Before::NoFile << QStringList{"reset during the body (received 7 of 100 bytes)"} << false
        << QByteArray("partial");
    QTest::newRow("closed in the body, length announced")
        << Target::Server << Step::Respond(HeaderAnnouncing(100) + "partial") << 0
        << Before::OldFile << QStringList{"cut short", "7 of 100 bytes", "{endpoint}"} << false
        << QByteArray("partial");
    QTest::newRow("closed without an answer")
        << Target::Server << Step::Respond({}) << 0 << Before::OldFile
        << QStringList{"closed without an answer", "{endpoint}"} << true << QByteArray();
    QTest::newRow("closed in the header")
        << Target::Server << Step::Respond(cutHeader) << 0 << Before::NoFile
        << QStringList{"closed before the answer header was complete"} << true << QByteArray();
    QTest::newRow("stalled before the header")
        << Target::Server << Step::Stall() << 200 << Before::OldFile
        << QStringList{"timed out after 200 ms", "waiting for the answer header", "{endpoint}"}
        << true << QByteArray();
    QTest::newRow("stalled in the body")
        << Target::Server << Step::Stall(noLength + "partial") << 1000 << Before::NoFile
        << QStringList{"timed out after 1000 ms", "receiving the body (7 bytes so far)"} << false
        << QByteArray("partial");
    QTest::newRow("garbage first line")
        << Target::Server << Step::Respond("SSH-2.0-OpenSSH_9.2\r\n") << 0 << Before::OldFile
        << QStringList{"not an HTTP answer", "SSH-2.0", "{endpoint}"} << true << QByteArray();
    QTest::newRow("oversized header")
        << Target::Server << Step::Respond(hugeHeader) << 0 << Before::NoFile
        << QStringList{"header larger than 65536 bytes"} << true << QByteArray();
    // Answers this client does not take: the request fails and the old file stays.
    QTest::newRow("chunked body") << Target::Server << Step::Respond(chunked) << 0
                                  << Before::OldFile
                                  << QStringList{"unsupported Transfer-Encoding", "{endpoint}"}
                                  << true << QByteArray();
    QTest::newRow("compressed body")
        << Target::Server
        << Step::Respond("HTTP/1.0 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nfresh") << 0
        << Before::OldFile << QStringList{"unsupported Transfer-Encoding"} << true << QByteArray();
    QTest::newRow("conflicting content lengths")
        << Target::Server
        << Step::Respond("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nfresh\n")
        << 0 << Before::OldFile << QStringList{"conflicting Content-Length"} << true
        << QByteArray();
    QTest::newRow("invalid content length")
        << Target::Server << Step::Respond("HTTP/1.0 200 OK\r\nContent-Length: 5x\r\n\r\nfresh")
        << 0 << Before::OldFile << QStringList{"invalid Content-Length"} << true << QByteArray();
    QTest::newRow("body file cannot be created")
        << Target::Server << Step::Respond(TestHttpServer::HttpAnswer(200, "fresh\n")) << 0
        << Before::DirectoryInTheWay << QStringList{"cannot create body file", "{file}"} << true
        << QByteArray();
}

void HttpClientFailureTest::reportsFailure() {
    QFETCH(Target, target);
    QFETCH(Step, step);
    QFETCH(int, timeoutMs);
    QFETCH(Before, before);
    QFETCH(QStringList, mentions);
    QFETCH(bool, untouched);
    QFETCH(QByteArray, arrived);

    // Wine 8 posts no FD_CLOSE for a reset that comes with no bytes to read, so Qt never hears
    // of it and the request waits for its time-out: a failure still, but not named a reset.
    if (step.kind == Step::Kind::ResetAfter && step.bytes.isEmpty() && UnderWine())
        QSKIP("Wine signals no reset that brings no bytes; the request ends at its time-out");
    if (before == Before::OldFile)
        WriteFile(BodyPath(), OldContent);
    if (before == Before::DirectoryInTheWay)
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("status.txt")));
    server_->Enqueue(step);
    if (timeoutMs > 0)
        client_->SetTimeout(std::chrono::milliseconds(timeoutMs));

    quint16 port = server_->Port();
    QString address = server_->Address();
    if (target == Target::ClosedPort) {
        port = ClosedPort();
        QVERIFY(port != 0);
        address = QStringLiteral("127.0.0.1:%1/status.txt").arg(port);
    } else if (target == Target::UnknownHost) {
        address = QStringLiteral("status.invalid:%1/status.txt").arg(port);
    } else if (target == Target::BadAddress) {
        address = QStringLiteral("127.0.0.1:0/status.txt");
    }

    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(address, BodyPath()));
    // Even a failure known at once arrives through the event loop.
    QCOMPARE(spy.count(), 0);
    QVERIFY(client_->IsBusy());

    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    for (QString mention : std::as_const(mentions)) {
        mention.replace(QLatin1String("{endpoint}"), QStringLiteral("127.0.0.1:%1").arg(port));
        mention.replace(QLatin1String("{file}"), BodyPath());
        QVERIFY2(finished.error.contains(mention),
                 qPrintable(QStringLiteral("\"%1\" lacks \"%2\"").arg(finished.error, mention)));
    }

    QCOMPARE(server_->ConnectionCount(), target == Target::Server ? 1 : 0);
    QVERIFY(!IsOpenHere(BodyPath()));
    if (!untouched) {
        QCOMPARE(ContentOf(BodyPath()), arrived);
    } else if (before == Before::OldFile) {
        QCOMPARE(ContentOf(BodyPath()), OldContent);
    } else if (before == Before::DirectoryInTheWay) {
        QVERIFY(QFileInfo(BodyPath()).isDir());
    } else {
        QVERIFY(!QFileInfo::exists(BodyPath()));
    }
}

// The time-out bounds the whole request, not the silence between bytes: a server that keeps
// sending slowly is cut off too.
void HttpClientFailureTest::timeoutCoversTheWholeRequest() {
    const QByteArray body(5000, 'b');
    server_->Enqueue(Step::Trickle(TestHttpServer::HttpAnswer(200, body)));
    client_->SetTimeout(200ms);
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    QVERIFY2(finished.error.contains(QLatin1String("timed out after 200 ms")),
             qPrintable(finished.error));
    QVERIFY(ContentOf(BodyPath()).size() < body.size());
    QVERIFY(body.startsWith(ContentOf(BodyPath())));
}

// A write that fails part way, as on a full disk, here through a file size limit for this
// process.
void HttpClientFailureTest::reportsFailedWrite() {
#ifdef Q_OS_LINUX
    constexpr qint64 Limit = 64 * 1024;
    const FileSizeLimit limit(Limit);
    QVERIFY(limit.Active());

    server_->Enqueue(Step::Respond(TestHttpServer::HttpAnswer(200, PatternBytes(1024 * 1024))));
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    for (const QString& mention :
         {QStringLiteral("cannot write body file \"%1\" after").arg(BodyPath()),
          QStringLiteral("File too large"), QStringLiteral("the partial file was removed")})
        QVERIFY2(finished.error.contains(mention), qPrintable(finished.error));
    // A cut-off status file would read as a roster that people have left.
    QVERIFY(!QFileInfo::exists(BodyPath()));
    QVERIFY(!IsOpenHere(BodyPath()));
#else
    QSKIP("needs Linux to limit the file size");
#endif
}

QTEST_GUILESS_MAIN(HttpClientFailureTest)
#include "HttpClientFailureTest.moc"
