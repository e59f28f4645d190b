#include "gui/HistoryFeed.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using kevrola::HistoryFeed;
using kevrola::StringList;

namespace {

StringList Lines(std::initializer_list<const char*> lines) {
    StringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

// Everything a feed delivers, and how.
struct Received {
    explicit Received(HistoryFeed& feed) {
        QObject::connect(&feed, &HistoryFeed::batchReady, &feed,
                         [this](const QByteArray& text, qsizetype count) {
                             const QList<QByteArray> split = text.split('\n');
                             if (split.size() != count)
                                 badCount = true;
                             lines += split;
                             batchBytes << text.size();
                             turns << turn;
                         });
        QObject::connect(&feed, &HistoryFeed::logLoaded, &feed,
                         [this] { linesAtLoad = lines.size(); });
        // Counts the turns of the event loop, so batches can tell which they came in.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++turn; });
        ticker.start();
    }

    QList<QByteArray> lines;
    QList<qsizetype> batchBytes;
    QList<int> turns;
    qsizetype linesAtLoad = -1;
    bool badCount = false;
    int turn = 0;
    QTimer ticker;
};

bool Drained(HistoryFeed& feed) {
    return QTest::qWaitFor([&] { return feed.Idle(); }, 5000);
}

} // namespace

class HistoryFeedTest : public QObject {
    Q_OBJECT

private slots:
    void splitsLikeTheStatusFile_data();
    void splitsLikeTheStatusFile();
    void readsOnlyWhatWasThereWhenOpened();
    void pollLinesFollowTheLog();
    void missingLogLeavesThePollLines();
    void comesInSlicesAcrossTurns();

private:
    QTemporaryDir dir_;
    QString Write(const QByteArray& bytes) {
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("log.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
};

void HistoryFeedTest::splitsLikeTheStatusFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("lines");
    using L = QList<QByteArray>;
    QTest::newRow("empty") << QByteArray() << L{};
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << L{"ab", "cd"};
    QTest::newRow("LF") << QByteArray("ab\ncd\n") << L{"ab", "cd"};
    QTest::newRow("CR") << QByteArray("ab\rcd\r") << L{"ab", "cd"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n") << L{"a", "b", "c", "d"};
    QTest::newRow("last line without a break") << QByteArray("ab\r\ncd") << L{"ab", "cd"};
    QTest::newRow("only a line without a break") << QByteArray("x") << L{"x"};
    QTest::newRow("two breaks make an empty line") << QByteArray("a\r\n\r\nb") << L{"a", "", "b"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << L{"a", "", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << L{"a", "", "b"};
    QTest::newRow("a lone break") << QByteArray("\r\n") << L{""};
    QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd\r\n", 11) << L{"a", "b"};
    QTest::newRow("bytes are kept") << QByteArray("\xff\xfe x\t,\r\n") << L{"\xff\xfe x\t,"};
}

void HistoryFeedTest::splitsLikeTheStatusFile() {
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, lines);
    const QString path = Write(file);
    // Every slice size, so that each boundary falls inside each line end once.
    for (qsizetype slice = 1; slice <= file.size() + 1; ++slice) {
        HistoryFeed feed;
        Received got(feed);
        QVERIFY(feed.Open(path));
        feed.SetBatchBytes(slice);
        feed.Start();
        QVERIFY(Drained(feed));
        QVERIFY2(got.lines == lines, qPrintable(QStringLiteral("slice %1").arg(slice)));
        QVERIFY(!got.badCount);
    }
}

void HistoryFeedTest::readsOnlyWhatWasThereWhenOpened() {
    const QString path = Write("old 1\r\nold 2");
    HistoryFeed feed;
    Received got(feed);
    QVERIFY(feed.Open(path));
    // What a poll appends meanwhile reaches the feed through Append() instead.
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    f.write("\r\nnew\r\n");
    f.close();
    feed.SetBatchBytes(3);
    feed.Start();
    QVERIFY(Drained(feed));
    QCOMPARE(got.lines, (QList<QByteArray>{"old 1", "old 2"}));
}

void HistoryFeedTest::pollLinesFollowTheLog() {
    const QString path = Write("l1\r\nl2\r\nl3\r\nl4\r\n");
    HistoryFeed feed;
    Received got(feed);
    QVERIFY(feed.Open(path));
    feed.SetBatchBytes(4);
    feed.SetTurnBudget(std::chrono::milliseconds(0));
    bool loadedAtPoll = true;
    connect(&feed, &HistoryFeed::batchReady, this, [&] {
        if (got.lines.size() != 1)
            return;
        // Polls that complete while the log is still loading.
        loadedAtPoll = feed.LogLoaded();
        feed.Append(Lines({"p3"}));
        feed.Append(Lines({""})); // an empty line is a line
    });
    feed.Append(Lines({"p1", "p2"})); // before the start
    feed.Start();
    feed.Append(Lines({})); // a poll without changes
    QVERIFY(Drained(feed));
    QVERIFY(!loadedAtPoll);
    QCOMPARE(got.linesAtLoad, 4);
    QCOMPARE(got.lines, (QList<QByteArray>{"l1", "l2", "l3", "l4", "p1", "p2", "p3", ""}));
    QVERIFY(!got.badCount);

    feed.Append(Lines({"p4"})); // once idle, a new poll is delivered by itself
    QTRY_COMPARE(got.lines.size(), 9);
    QCOMPARE(got.lines.last(), QByteArray("p4"));
}

void HistoryFeedTest::missingLogLeavesThePollLines() {
    HistoryFeed feed;
    Received got(feed);
    QVERIFY(!feed.Open(QDir(dir_.path()).filePath(QStringLiteral("no such log"))));
    QVERIFY(feed.ErrorString().contains(QLatin1String("no such log")));
    feed.Append(Lines({"p1"}));
    QSignalSpy loaded(&feed, &HistoryFeed::logLoaded);
    feed.Start();
    QVERIFY(Drained(feed));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(got.lines, QList<QByteArray>{"p1"});
}

void HistoryFeedTest::comesInSlicesAcrossTurns() {
    QByteArray log;
    for (int i = 0; i < 2000; ++i)
        log += "a history line of some length " + QByteArray::number(i) + "\r\n";
    const QString path = Write(log);
    HistoryFeed feed;
    Received got(feed);
    QVERIFY(feed.Open(path));
    feed.SetBatchBytes(1024);
    feed.SetTurnBudget(std::chrono::milliseconds(0));
    feed.Start();
    QVERIFY(Drained(feed));
    QCOMPARE(got.lines.size(), 2000);
    // A slice's worth per batch (plus the line cut at its start), and the
    // event loop turning between batches.
    for (qsizetype bytes : got.batchBytes)
        QVERIFY(bytes <= 1024 + 64);
    QVERIFY(got.turns.size() > 30);
    QVERIFY(got.turns.last() - got.turns.first() > got.turns.size() / 2);
}

QTEST_GUILESS_MAIN(HistoryFeedTest)
#include "HistoryFeedTest.moc"
