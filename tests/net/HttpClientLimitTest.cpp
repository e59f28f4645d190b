#include "net/ClientTestBase.h"
#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestHttpServer.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;

namespace {

constexpr qint64 Limit = 1024 * 1024;

QByteArray HeaderAnnouncing(qint64 length) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

} // namespace

// The size limit on a GET's body: a server that floods must not fill the disk or the memory.
class HttpClientLimitTest : public ClientTestBase {
    Q_OBJECT

private slots:
    void limitsTheBody_data();
    void limitsTheBody();
};

void HttpClientLimitTest::limitsTheBody_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("mentions"); // {address}: the GET's address, {file}: the path
    QTest::addColumn<QByteArray>("stored");    // the file afterwards; null: no file

    const QByteArray atLimit = PatternBytes(Limit);
    const QByteArray pastLimit = PatternBytes(Limit + 1);
    const QStringList grewPast{"grew past the limit of 1 MiB (1048576 bytes)", "{address}",
                               "\"{file}\" was removed"};

    QTest::newRow("exactly the limit, announced")
        << Step::Respond(TestHttpServer::HttpAnswer(200, atLimit)) << true << QStringList{}
        << atLimit;
    QTest::newRow("exactly the limit, not announced")
        << Step::Respond(TestHttpServer::HttpAnswer(200, atLimit, {}, false)) << true
        << QStringList{} << atLimit;
    // What a server sends beyond its Content-Length is dropped, so it does not count.
    QTest::newRow("announced within the limit, more sent")
        << Step::Respond(HeaderAnnouncing(Limit) + pastLimit + "more") << true << QStringList{}
        << atLimit;
    QTest::newRow("one byte past the limit, not announced")
        << Step::Respond(TestHttpServer::HttpAnswer(200, pastLimit, {}, false)) << false << grewPast
        << QByteArray();
    // The server then waits: only the header can end the request before the time-out.
    QTest::newRow("announced past the limit")
        << Step::Stall(HeaderAnnouncing(Limit + 1) + "[GAMES]\r\n") << false
        << QStringList{"larger than the limit of 1 MiB (1048576 bytes)",
                       "Content-Length is 1048577 bytes", "{address}", "nothing was stored"}
        << QByteArray();
    QTest::newRow("endless body") << Step::Endless("HTTP/1.0 200 OK\r\n\r\n[USERS]\r\n") << false
                                  << grewPast << QByteArray();
}

void HttpClientLimitTest::limitsTheBody() {
#ifdef Q_OS_LINUX
    QFETCH(Step, step);
    QFETCH(bool, ok);
    QFETCH(QStringList, mentions);
    QFETCH(QByteArray, stored);

    // A write past the limit would fail here, with another message than the one looked for.
    const FileSizeLimit onDisk(Limit);
    QVERIFY(onDisk.Active());

    server_->Enqueue(step);
    client_->SetMaxBodyBytes(Limit);
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(finished.ok, ok);
    for (QString mention : std::as_const(mentions)) {
        mention.replace(QLatin1String("{address}"), QLatin1String("http://") + server_->Address());
        mention.replace(QLatin1String("{file}"), BodyPath());
        QVERIFY2(finished.error.contains(mention),
                 qPrintable(QStringLiteral("\"%1\" lacks \"%2\"").arg(finished.error, mention)));
    }
    if (stored.isNull())
        QVERIFY(!QFileInfo::exists(BodyPath()));
    else
        QCOMPARE(ContentOf(BodyPath()), stored);
    QVERIFY(!IsOpenHere(BodyPath()));
    // Stopped means the connection is gone, even to a server that would go on sending.
    QTRY_COMPARE_WITH_TIMEOUT(server_->OpenConnectionCount(), 0, WaitMs);
#else
    QSKIP("needs Linux to limit the file size");
#endif
}

QTEST_GUILESS_MAIN(HttpClientLimitTest)
#include "HttpClientLimitTest.moc"
