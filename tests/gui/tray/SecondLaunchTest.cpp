#include "gui/tray/SecondLaunch.h"

#include "gui/DesktopRig.h"
#include "net/InstanceChannel.h"

#include <QtTest>
#include <future>

using kevrola::Form2;
using kevrola::MessageRequest;
using kevrola::test::DesktopRig;
using kevrola::test::Roster;
using kevrola::test::Step;
using kevrola::test::TestHttpServer;
using namespace std::chrono_literals;

namespace {

// A second launch, as from another process: it blocks while it waits, so it runs on a thread
// of its own and the holder's event loop goes on.
std::future<std::optional<kevrola::net::InstanceAnswer>> Launch(const QString& dataDir) {
    const QString name = kevrola::net::InstanceChannelName(dataDir);
    return std::async(std::launch::async, [name] { return kevrola::net::AskToShow(name, 10s); });
}

bool Ready(const std::future<std::optional<kevrola::net::InstanceAnswer>>& answer) {
    return answer.wait_for(0s) == std::future_status::ready;
}

} // namespace

class SecondLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void launchDuringTheServerCheckOpensTheWindowAfterIt();
    void holderThatDoesNotAnswerIsNamedInABox();
};

// The window does not exist before the server check has passed; a launch meanwhile must still
// get it once it does.
void SecondLaunchTest::launchDuringTheServerCheckOpensTheWindowAfterIt() {
    DesktopRig rig;
    std::future<std::optional<kevrola::net::InstanceAnswer>> answer;
    rig.server.SetResponder([&](const QByteArray& request) {
        if (!request.startsWith("HEAD "))
            return Step::Respond(TestHttpServer::HttpAnswer(200, Roster({}, {"Ann"})));
        // The check is under way: the launch asks now, and is answered before the check is.
        answer = Launch(rig.dir.path());
        if (!kevrola::test::WaitUntil([&] { return Ready(answer); }))
            qWarning("the launch got no answer during the server check");
        return Step::Respond(TestHttpServer::HttpAnswer(200, {}));
    });
    rig.Start();
    QVERIFY(kevrola::test::WaitUntil([&] { return Form2 != nullptr; }));
    QVERIFY(answer.valid() && Ready(answer));
    QCOMPARE(answer.get(), std::optional(kevrola::net::InstanceAnswer::Shown));
    QVERIFY(kevrola::test::WaitUntil([] { return Form2->isVisible(); }));
}

void SecondLaunchTest::holderThatDoesNotAnswerIsNamedInABox() {
    QTemporaryDir dir;
    QList<MessageRequest> boxes;
    kevrola::FolderHolder holder;
    holder.pid = 4242;
    const QString inUse = QStringLiteral("The data folder is in use by process 4242.");
    const int code = kevrola::HandOverToHolder(dir.path(), holder, inUse,
                                               [&](const MessageRequest& r) { boxes << r; });
    QCOMPARE(code, 3);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("Kevrola "));
    QVERIFY2(boxes[0].text.startsWith(inUse), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("did not open its window when asked: no "
                                                   "answer on the local socket")),
             qPrintable(boxes[0].text));
}

QTEST_MAIN(SecondLaunchTest)
#include "SecondLaunchTest.moc"
