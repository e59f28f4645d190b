#include "net/HttpClient.h"
#include "net/NetTestTools.h"
#include "support/TestHttpServer.h"

#include <QtTest>

using namespace kevrola::test;
using kevrola::net::HttpClient;
using kevrola::net::ResolveDone;

// One request at a time, and a client that may go away at any moment.
class HttpLifetimeTest : public ClientTestBase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesSecondRequestWhileBusy();
    void startsNextRequestFromFinishedSlot();
    void deletingMidRequestIsSafe_data();
    void deletingMidRequestIsSafe();
    void deletingFromFinishedSlotIsSafe();
};

void HttpLifetimeTest::init() {
    setUpClient();
}

void HttpLifetimeTest::cleanup() {
    tearDownClient();
}

void HttpLifetimeTest::refusesSecondRequestWhileBusy() {
    m_server->Enqueue(Step::Stall());
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->Requests().size(), 1, kWaitMs);

    QVERIFY(m_client->IsBusy());
    QVERIFY(!m_client->Head(m_server->Address()));
    QVERIFY(!m_client->Get(m_server->Address(), bodyPath()));
    QVERIFY(!m_client->Get(QStringLiteral("not an address"), bodyPath()));

    // The server goes away and comes back on the same port.
    m_server->Close();
    Finished finished;
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!finished.ok);
    QCOMPARE(m_server->ConnectionCount(), 1);
    QVERIFY(!m_client->IsBusy());

    QVERIFY(m_server->Listen(m_server->Port()));
    m_server->SetStatusBody("back\n");
    spy.clear();
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));
    waitForFinished(spy, &finished);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(finished.ok, qPrintable(finished.error));
    QCOMPARE(contentOf(bodyPath()), QByteArray("back\n"));
}

void HttpLifetimeTest::startsNextRequestFromFinishedSlot() {
    m_server->SetStatusBody("status\n");
    int calls = 0;
    bool secondStarted = false;
    connect(m_client.get(), &HttpClient::finished, this, [&](bool ok, const QString& error) {
        QVERIFY2(ok, qPrintable(error));
        if (++calls == 1)
            secondStarted = m_client->Head(m_server->Address());
    });
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, kWaitMs);
    QVERIFY(secondStarted);
    QCOMPARE(m_server->Requests().size(), 2);
    QVERIFY(m_server->Requests().value(1).startsWith("HEAD "));
}

void HttpLifetimeTest::deletingMidRequestIsSafe_data() {
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("fileAfter");

    QTest::newRow("looking up") << "looking up" << false;
    QTest::newRow("waiting for the header") << "header" << false;
    QTest::newRow("in the body") << "body" << true;
}

void HttpLifetimeTest::deletingMidRequestIsSafe() {
    QFETCH(QString, phase);
    QFETCH(bool, fileAfter);

    ResolveDone pendingLookup;
    m_client->SetResolver([&](const QString&, ResolveDone done) { pendingLookup = done; });
    m_server->Enqueue(Step::Stall(phase == QLatin1String("body")
                                      ? QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n"
                                                   "partial")
                                      : QByteArray()));
    const QString address = phase == QLatin1String("looking up")
                                ? QStringLiteral("status.test:%1/s").arg(m_server->Port())
                                : m_server->Address();
    QSignalSpy spy(m_client.get(), &HttpClient::finished);
    QVERIFY(m_client->Get(address, bodyPath()));

    if (phase == QLatin1String("looking up"))
        QTRY_VERIFY_WITH_TIMEOUT(bool(pendingLookup), kWaitMs);
    else if (phase == QLatin1String("header"))
        QTRY_COMPARE_WITH_TIMEOUT(m_server->Requests().size(), 1, kWaitMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(bodyPath()).size(), qint64(7), kWaitMs);

    m_client.reset();
    QVERIFY(!isOpenHere(bodyPath()));
    if (pendingLookup)
        pendingLookup({QHostAddress(QHostAddress::LocalHost)}, QString());
    QTest::qWait(50);

    QCOMPARE(spy.count(), 0);
    QCOMPARE(QFileInfo::exists(bodyPath()), fileAfter);
    if (fileAfter)
        QCOMPARE(contentOf(bodyPath()), QByteArray("partial"));
    QCOMPARE(m_server->ConnectionCount(), phase == QLatin1String("looking up") ? 0 : 1);
}

void HttpLifetimeTest::deletingFromFinishedSlotIsSafe() {
    m_server->SetStatusBody("status\n");
    bool finished = false;
    connect(m_client.get(), &HttpClient::finished, this, [&] {
        finished = true;
        m_client.reset();
    });
    QVERIFY(m_client->Get(m_server->Address(), bodyPath()));
    QTRY_VERIFY_WITH_TIMEOUT(finished, kWaitMs);
    QVERIFY(!m_client);
    QCOMPARE(contentOf(bodyPath()), QByteArray("status\n"));
}

QTEST_GUILESS_MAIN(HttpLifetimeTest)
#include "tst_net_http_lifetime.moc"
