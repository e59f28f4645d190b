#include "gui/lines/HistoryLines.h"

#include "core/HistoryLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using kevrola::HistoryLines;
using kevrola::LogIndexer;
using kevrola::StringList;

namespace {

StringList Lines(std::initializer_list<const char*> lines) {
    StringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

QStringList All(const HistoryLines& history) {
    QStringList out;
    history.Read(0, history.Count(), [&](qsizetype, QStringView text) {
        out << text.toString();
        return true;
    });
    return out;
}

bool Indexed(HistoryLines& history) {
    return QTest::qWaitFor([&] { return history.Idle(); }, 10000);
}

// What a poll does to the log: its lines at the end, each with CR LF. Returns
// where they went.
qint64 AppendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return -1;
    const qint64 at = file.size();
    file.write(bytes);
    return at;
}

// A poll of `count` lines written to the log as the poll cycle writes them, and handed over
// as it hands them over; `expected` gets the lines.
std::shared_ptr<kevrola::PollLines> WrittenPoll(const QString& path, int count,
                                                QStringList& expected) {
    kevrola::NameTable names;
    for (int i = 0; i < count; ++i)
        names.push_back("user " + std::to_string(i) + std::string(std::size_t(i % 37), 'x'));
    kevrola::FixedClock clock({"D", "T"});
    auto poll = std::make_shared<kevrola::PollLines>();
    poll->lines.AddEvents("] New user:", names, clock);
    kevrola::HistoryLog log(QFile::encodeName(path).toStdString());
    poll->written = log.Append(poll->lines);
    poll->writtenAt = log.LastWriteAt();
    poll->linesAt = log.LastLinesAt();
    poll->linesEnd = log.LastLinesEnd();
    poll->marks = log.LastMarks();
    for (const std::string& line : poll->lines.ToVector())
        expected << QString::fromStdString(line);
    return poll;
}

} // namespace

class HistoryLinesTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheLogAsTheStatusFileIsRead_data();
    void readsTheLogAsTheStatusFileIsRead();
    void pollsWhileTheIndexGrowsComeAfterTheLog();
    void readsNothingPastWhatItIndexed();
    void aLogReplacedOrCutShortIsReadAgain_data();
    void aLogReplacedOrCutShortIsReadAgain();
    void aLogCutShortUnderTheScreenIsNoticed();
    void aVanishedLogStaysShown();
    void anUnreadableLogSaysSo_data();
    void anUnreadableLogSaysSo();
    void aLargePollIsReadBackFromTheLog();
    void aLargePollCutFromTheLogSaysSo();

private:
    QString Write(const QByteArray& bytes) {
        const QString path = QDir(dir_.path()).filePath(QStringLiteral("log.txt"));
        QFile::remove(path);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

void HistoryLinesTest::readsTheLogAsTheStatusFileIsRead_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines"); // after the first, empty line
    const QString megabyte(1 << 20, QLatin1Char('m'));
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("line ends of every kind, a last line without one")
        << QByteArray("a\r\nb\nc\rd\r\n\r\ne") << QStringList{"a", "b", "c", "d", "", "e"};
    QTest::newRow("CR only") << QByteArray("one\rtwo\r\rfour\r")
                             << QStringList{"one", "two", "", "four"};
    QTest::newRow("invalid UTF-8 is shown, not dropped")
        << QByteArray("ok\r\n\xff\xfe bad \xc3\r\nafter\r\n")
        << QStringList{"ok", QString::fromLocal8Bit("\xff\xfe bad \xc3"), "after"};
    QTest::newRow("a NUL ends the text, and a line says so")
        << QByteArray("a\r\nb\0hidden\r\nmore\r\n", 20)
        << QStringList{"a", "b",
                       "A NUL byte at offset 4 of <log> ends its text; the 16 bytes from there on "
                       "are not shown."};
    QTest::newRow("a line of a megabyte")
        << QByteArray("x\r\n") + megabyte.toLatin1() + "\r\ny" << QStringList{"x", megabyte, "y"};
}

void HistoryLinesTest::readsTheLogAsTheStatusFileIsRead() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    const QString path = Write(file);
    lines.replaceInStrings(QStringLiteral("<log>"), path);
    lines.prepend(QString());
    // Slices of one byte cut every CR LF in two once.
    for (const qint64 slice : {qint64(1), qint64(7), LogIndexer::DefaultSliceBytes}) {
        if (slice == 1 && file.size() > 100000)
            continue;
        HistoryLines history;
        history.SetIndexOptions({slice, std::chrono::milliseconds(0)});
        QVERIFY(history.Open(path));
        QVERIFY(Indexed(history));
        QVERIFY2(All(history) == lines, qPrintable(QStringLiteral("slices of %1").arg(slice)));
        QCOMPARE(history.Text(history.Count() - 1), lines.last());
    }
}

void HistoryLinesTest::pollsWhileTheIndexGrowsComeAfterTheLog() {
    QByteArray log;
    for (int i = 0; i < 10000; ++i)
        log += "old " + QByteArray::number(i) + "\r\n";
    const QString path = Write(log);
    HistoryLines history;
    history.SetIndexOptions({1024, std::chrono::milliseconds(2)});
    qsizetype growing = 0;
    connect(&history, &HistoryLines::appended, this, [&] { ++growing; });
    QVERIFY(history.Open(path));
    // Polls complete and write while the log is still being indexed.
    QTRY_VERIFY(history.Count() > 100);
    QVERIFY(!history.Indexed());
    history.Append(Lines({"p1", "p2"}), AppendToFile(path, "p1\r\np2\r\n"));
    history.Append(Lines({}), -1);
    history.Append(Lines({""}), AppendToFile(path, "\r\n")); // an empty line is a line
    QVERIFY(Indexed(history));
    QVERIFY(growing > 1); // the lines came as the index grew
    const QStringList all = All(history);
    QCOMPARE(all.size(), 1 + 10000 + 3);
    QCOMPARE(all.first(), QString());
    QCOMPARE(all[1], QStringLiteral("old 0"));
    QCOMPARE(all[10000], QStringLiteral("old 9999"));
    QCOMPARE(all.mid(10001), (QStringList{"p1", "p2", ""}));

    // Once indexed, a poll's lines go straight to the end.
    QSignalSpy appended(&history, &HistoryLines::appended);
    history.Append(Lines({"p3"}), AppendToFile(path, "p3\r\n"));
    QCOMPARE(appended.size(), 1);
    QCOMPARE(appended[0][0].value<qsizetype>(), 10004);
    QCOMPARE(history.Text(10004), QStringLiteral("p3"));
}

void HistoryLinesTest::readsNothingPastWhatItIndexed() {
    // A log without its last break: the first poll's write adds one.
    const QString path = Write("old 1\r\nold 2");
    HistoryLines history;
    QVERIFY(history.Open(path));
    QVERIFY(Indexed(history));
    const qint64 at = AppendToFile(path, "\r\nnew\r\n");
    history.Append(Lines({"new"}), at + 2);
    QCOMPARE(All(history), (QStringList{"", "old 1", "old 2", "new"}));
}

void HistoryLinesTest::aLogReplacedOrCutShortIsReadAgain_data() {
    QTest::addColumn<QByteArray>("replacement"); // empty: cut to nothing
    QTest::addColumn<bool>("renamed");
#if !defined(Q_OS_WIN)
    // Windows neither replaces nor removes a file that a program holds open, as the view does.
    QTest::newRow("replaced by another file") << QByteArray("other 1\r\nother 2\r\n") << true;
#endif
    QTest::newRow("rewritten in place, longer") << QByteArray("x\r\n").repeated(20) << false;
    QTest::newRow("cut to nothing") << QByteArray() << false;
}

void HistoryLinesTest::aLogReplacedOrCutShortIsReadAgain() {
    QFETCH(QByteArray, replacement);
    QFETCH(bool, renamed);
    const QString path = Write("old 1\r\nold 2\r\n");
    HistoryLines history;
    QVERIFY(history.Open(path));
    QVERIFY(Indexed(history));
    history.Append(Lines({"p1"}), AppendToFile(path, "p1\r\n"));

    if (renamed) {
        const QString other = QDir(dir_.path()).filePath(QStringLiteral("other.txt"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(replacement);
        f.close();
        QVERIFY(std::rename(QFile::encodeName(other).constData(),
                            QFile::encodeName(path).constData()) == 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(replacement);
    }
    // The next poll writes its lines to the file as it now is.
    history.Append(Lines({"p2"}), AppendToFile(path, "p2\r\n"));
    QVERIFY(Indexed(history));

    QStringList expected{QStringLiteral("%1 changed on disk while the program ran; it is read "
                                        "again from its start.")
                             .arg(path)};
    for (const QByteArray& line : replacement.split('\n'))
        if (!line.isEmpty())
            expected << QString::fromLatin1(line.chopped(1));
    expected << QStringLiteral("p1") << QStringLiteral("p2");
    QCOMPARE(All(history), expected);
}

void HistoryLinesTest::aLogCutShortUnderTheScreenIsNoticed() {
    QByteArray log;
    for (int i = 0; i < 100; ++i)
        log += "a longer line of the old log, number " + QByteArray::number(i) + "\r\n";
    const QString path = Write(log);
    HistoryLines history;
    QVERIFY(history.Open(path));
    QVERIFY(Indexed(history));
    QVERIFY(QFile::resize(path, 10));
    // What is no longer there is not made up from beyond the end.
    QCOMPARE(history.Text(50), QStringLiteral("[this line is no longer in %1]").arg(path));
    QSignalSpy reset(&history, &HistoryLines::reset);
    QVERIFY(reset.wait(5000));
    QVERIFY(Indexed(history));
    QCOMPARE(All(history).mid(1), QStringList{"a longer l"});
}

void HistoryLinesTest::aVanishedLogStaysShown() {
#if defined(Q_OS_WIN)
    QSKIP("Windows does not remove a file that a program holds open, as the view does");
#endif
    const QString path = Write("old 1\r\nold 2\r\n");
    HistoryLines history;
    QVERIFY(history.Open(path));
    QVERIFY(Indexed(history));
    QVERIFY(QFile::remove(path));
    // A poll whose write failed, say for a folder that went read-only.
    history.Append(Lines({"p1"}), -1);
    QCOMPARE(All(history), (QStringList{QStringLiteral("%1 is gone; its lines are shown as they "
                                                       "were read.")
                                            .arg(path),
                                        "old 1", "old 2", "p1"}));
    // Made anew by the next poll's write.
    history.Append(Lines({"p2"}), AppendToFile(path, "p2\r\n"));
    QVERIFY(Indexed(history));
    QCOMPARE(All(history).mid(1), (QStringList{"p1", "p2"}));
}

void HistoryLinesTest::anUnreadableLogSaysSo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
#if defined(Q_OS_WIN)
    // Windows refuses a folder opened as a file as it refuses a file it may not read; the
    // reason is the system's own text, whatever its wording.
    QTemporaryDir dir;
    QFile folder(dir.path());
    folder.open(QIODevice::ReadOnly);
    QTest::newRow("a folder") << "folder" << folder.errorString();
#else
    QTest::newRow("a folder") << "folder"
                              << "file to open is a directory";
#endif
#if !defined(Q_OS_WIN)
    // Windows has no FIFOs in the file system.
    QTest::newRow("a FIFO, which would block the reader") << "fifo"
                                                          << "it is not a regular file";
    // It says its size is 0, and it never ends.
    QTest::newRow("a link to /dev/zero") << "zero"
                                         << "it is a symbolic link, which is not followed";
#endif
}

void HistoryLinesTest::anUnreadableLogSaysSo() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("log.txt"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("log.txt")));
#if !defined(Q_OS_WIN)
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#endif
    HistoryLines history;
    QVERIFY(!history.Open(path));
    QCOMPARE(history.ErrorString(), QStringLiteral("Cannot open file %1: %2").arg(path, reason));
    QVERIFY(history.Idle());
    history.Append(Lines({"p1"}), -1);
    const QStringList all = All(history);
    QCOMPARE(all.size(), 2);
    QVERIFY(all[0].startsWith(history.ErrorString()));
    QCOMPARE(all[1], QStringLiteral("p1"));
}

// A poll of many lines is not kept: every range of it, across the marks and the blocks it is
// read in, reads back from the log as the poll wrote it.
void HistoryLinesTest::aLargePollIsReadBackFromTheLog() {
    const QString path = Write("old 1\r\nold 2");
    HistoryLines history;
    QVERIFY(history.Open(path));
    QVERIFY(Indexed(history));
    QStringList expected{"", "old 1", "old 2"};
    auto small = WrittenPoll(path, 3, expected);
    history.Append(small);
    auto large = WrittenPoll(path, 40000, expected);
    history.Append(large);
    auto after = WrittenPoll(path, 2, expected);
    history.Append(after);
    QVERIFY(large.use_count() == 1);
    QVERIFY(small.use_count() > 1);
    QCOMPARE(history.Count(), expected.size());
    QCOMPARE(All(history), expected);
    const qsizetype first = 3 + 3;
    for (const auto& [from, to] :
         std::initializer_list<std::pair<qsizetype, qsizetype>>{{first, first + 1},
                                                                {first + 63, first + 65},
                                                                {first + 100, first + 30000},
                                                                {first + 39999, first + 40003},
                                                                {0, 10}}) {
        QStringList read;
        history.Read(from, to, [&](qsizetype line, QStringView text) {
            if (line != from + read.size())
                return false;
            read << text.toString();
            return true;
        });
        QCOMPARE(read, expected.mid(from, to - from));
    }
}

// Lines the log no longer has are not made up from beyond its end, and the log is read again.
void HistoryLinesTest::aLargePollCutFromTheLogSaysSo() {
    const QString path = Write("old 1\r\n");
    HistoryLines history;
    QVERIFY(history.Open(path));
    QVERIFY(Indexed(history));
    QStringList expected{"", "old 1"};
    history.Append(WrittenPoll(path, 2000, expected));
    QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
    QCOMPARE(history.Text(1999), QStringLiteral("[this line is no longer in %1]").arg(path));
    QSignalSpy reset(&history, &HistoryLines::reset);
    QVERIFY(reset.wait(5000));
    QVERIFY(Indexed(history));
    // The log as it now is, whatever of the poll's lines it kept.
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QStringList now = QString::fromLatin1(cut.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(All(history).mid(1), now);
    QVERIFY(now.size() > 500 && now.size() < 1500);
}

QTEST_GUILESS_MAIN(HistoryLinesTest)
#include "HistoryLinesTest.moc"
