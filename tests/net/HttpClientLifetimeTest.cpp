#include "net/ClientTestBase.h"
#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "support/TestHttpServer.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;
using kevrola::net::ResolveDone;

// One request at a time, and a client that may go away at any moment.
class HttpClientLifetimeTest : public ClientTestBase {
    Q_OBJECT

private slots:
    void refusesSecondRequestWhileBusy();
    void startsNextRequestFromFinishedSlot();
    void deletingMidRequestIsSafe_data();
    void deletingMidRequestIsSafe();
    void deletingFromFinishedSlotIsSafe();
};

void HttpClientLifetimeTest::refusesSecondRequestWhileBusy() {
    server_->Enqueue(Step::Stall());
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    QTRY_COMPARE_WITH_TIMEOUT(server_->Requests().size(), 1, WaitMs);

    QVERIFY(client_->IsBusy());
    QVERIFY(!client_->Head(server_->Address()));
    QVERIFY(!client_->Get(server_->Address(), BodyPath()));
    QVERIFY(!client_->Get(QStringLiteral("not an address"), BodyPath()));

    // The server goes away and comes back on the same port.
    server_->Close();
    Finished finished;
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    QCOMPARE(server_->ConnectionCount(), 1);
    QVERIFY(!client_->IsBusy());

    QVERIFY(server_->Listen(server_->Port()));
    server_->SetStatusBody("back\n");
    spy.clear();
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    WaitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(ContentOf(BodyPath()), QByteArray("back\n"));
}

void HttpClientLifetimeTest::startsNextRequestFromFinishedSlot() {
    server_->SetStatusBody("status\n");
    int calls = 0;
    bool secondStarted = false;
    connect(client_.get(), &HttpClient::finished, this, [&](bool ok, const QString& error) {
        QVERIFY2(ok, qPrintable(error));
        if (++calls == 1)
            secondStarted = client_->Head(server_->Address());
    });
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, WaitMs);
    QVERIFY(secondStarted);
    QCOMPARE(server_->Requests().size(), 2);
    QVERIFY(server_->Requests().value(1).startsWith("HEAD "));
}

void HttpClientLifetimeTest::deletingMidRequestIsSafe_data() {
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("fileAfter");

    QTest::newRow("looking up") << "looking up" << false;
    QTest::newRow("waiting for the header") << "header" << false;
    QTest::newRow("in the body") << "body" << true;
}

void HttpClientLifetimeTest::deletingMidRequestIsSafe() {
    QFETCH(QString, phase);
    QFETCH(bool, fileAfter);

    ResolveDone pendingLookup;
    client_->SetResolver([&](const QString&, ResolveDone done) { pendingLookup = done; });
    server_->Enqueue(Step::Stall(phase == QLatin1String("body")
                                     ? QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n"
                                                  "partial")
                                     : QByteArray()));
    const QString address = phase == QLatin1String("looking up")
                                ? QStringLiteral("status.test:%1/s").arg(server_->Port())
                                : server_->Address();
    QSignalSpy spy(client_.get(), &HttpClient::finished);
    QVERIFY(client_->Get(address, BodyPath()));

    if (phase == QLatin1String("looking up"))
        QTRY_VERIFY_WITH_TIMEOUT(bool(pendingLookup), WaitMs);
    else if (phase == QLatin1String("header"))
        QTRY_COMPARE_WITH_TIMEOUT(server_->Requests().size(), 1, WaitMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(BodyPath()).size(), qint64(7), WaitMs);

    client_.reset();
    QVERIFY(!IsOpenHere(BodyPath()));
    if (pendingLookup)
        pendingLookup({QHostAddress(QHostAddress::LocalHost)}, QString());
    // Whatever the client had queued before it went, and whatever the late lookup answer set off,
    // has run once this returns.
    DeliverQueued();

    QCOMPARE(spy.count(), 0);
    QCOMPARE(QFileInfo::exists(BodyPath()), fileAfter);
    if (fileAfter)
        QCOMPARE(ContentOf(BodyPath()), QByteArray("partial"));
    QCOMPARE(server_->ConnectionCount(), phase == QLatin1String("looking up") ? 0 : 1);
}

void HttpClientLifetimeTest::deletingFromFinishedSlotIsSafe() {
    server_->SetStatusBody("status\n");
    bool finished = false;
    connect(client_.get(), &HttpClient::finished, this, [&] {
        finished = true;
        client_.reset();
    });
    QVERIFY(client_->Get(server_->Address(), BodyPath()));
    QTRY_VERIFY_WITH_TIMEOUT(finished, WaitMs);
    QVERIFY(!client_);
    QCOMPARE(ContentOf(BodyPath()), QByteArray("status\n"));
}

QTEST_GUILESS_MAIN(HttpClientLifetimeTest)
#include "HttpClientLifetimeTest.moc"
