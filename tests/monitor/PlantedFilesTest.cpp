#include "core/DataFiles.h"
#include "monitor/ActivityFile.h"
#include "monitor/DataFolderCheck.h"
#include "monitor/MonitorFixture.h"
#include "monitor/Notifier.h"
#include "monitor/SessionsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kevrola::ActivityFileName;
using kevrola::HistoryFileName;
using kevrola::LastSeenFileName;
using kevrola::Monitor;
using kevrola::NameTable;
using kevrola::SessionsFileName;
using kevrola::StatusFileName;
using kevrola::WatchFileName;
using kevrola::test::MonitorRig;
using kevrola::test::PollingRig;
using kevrola::test::ReadFile;
using kevrola::test::Roster;

// What another user, or a server's names, could do through the data folder:
// links and pipes put where the program's files go, and a folder or settings
// that someone else can write.
class PlantedFilesTest : public QObject {
    Q_OBJECT

private slots:
    void linkAtTheLogIsNotFollowed();
    void pipeAtTheLogDoesNotBlock();
    void linkAtTheStatusFileIsNotWrittenThrough();
    void linkPutInAfterTheDownloadIsNotRead();
    void untrustedFolderOrFiles_data();
    void untrustedFolderOrFiles();
    void foldersOnTheWay_data();
    void foldersOnTheWay();
    void linksOnTheWay_data();
    void linksOnTheWay();
    void specialFileAtEachFile_data();
    void specialFileAtEachFile();
    void folderSwappedByAnotherUserDuringPolls();
    void whatItMakesIsPrivate();
};

namespace {

// The victim's own file elsewhere, which the links point at.
struct Precious {
    explicit Precious(const QString& dir) : path(QDir(dir).filePath(QStringLiteral("precious"))) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(Content);
    }
    bool Untouched() const { return ReadFile(path) == Content; }

    static constexpr const char* Content = "export PATH=/usr/bin\n";
    QString path;
};

} // namespace

void PlantedFilesTest::linkAtTheLogIsNotFollowed() {
    PollingRig rig(40, 20);
    QTemporaryDir elsewhere;
    const Precious precious(elsewhere.path());
    QVERIFY(QFile::link(precious.path, rig.File("log.txt")));
    QSignalSpy refused(rig.monitor.get(), &Monitor::historyWriteFailed);

    QVERIFY(rig.Run(Roster({}, {";echo INJECTED #"})));
    QVERIFY(!refused.isEmpty());
    QVERIFY2(refused.first().first().toString().contains(QLatin1String("symbolic link")),
             qPrintable(refused.first().first().toString()));
    QVERIFY(precious.Untouched());
    // The poll itself went through: the tables are the server's.
    QCOMPARE(rig.monitor->State().Users, NameTable{";echo INJECTED #"});
    QCOMPARE(rig.monitor->Log().PendingCount(), std::size_t{1});
}

void PlantedFilesTest::pipeAtTheLogDoesNotBlock() {
    PollingRig rig(40, 20);
    QVERIFY(::mkfifo(QFile::encodeName(rig.File("log.txt")).constData(), 0600) == 0);
    QSignalSpy refused(rig.monitor.get(), &Monitor::historyWriteFailed);

    // A blocked open would never get to the initial poll.
    QVERIFY(rig.Run(Roster({}, {"Ann"})));
    QVERIFY(!refused.isEmpty());
    QVERIFY2(refused.first().first().toString().contains(QLatin1String("not a regular file")),
             qPrintable(refused.first().first().toString()));
}

void PlantedFilesTest::linkAtTheStatusFileIsNotWrittenThrough() {
    PollingRig rig(40, 20);
    QTemporaryDir elsewhere;
    const Precious precious(elsewhere.path());
    QVERIFY(rig.Run(Roster({}, {"Ann"})));
    // Put in after each deletion of the last poll's file, as fast as a
    // watching attacker could.
    int planted = 0;
    connect(rig.monitor.get(), &Monitor::stepStarted, this, [&](Monitor::Step step) {
        if (step == Monitor::Step::Download && ++planted <= 2)
            QVERIFY(QFile::link(precious.path, rig.File("server.dat")));
    });
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.periodic.size() >= 2, 5000);
    QVERIFY(planted >= 2);
    QVERIFY(precious.Untouched());
    QCOMPARE(rig.monitor->State().Users, NameTable{"Bob"});
}

void PlantedFilesTest::linkPutInAfterTheDownloadIsNotRead() {
    PollingRig rig(40, 20);
    QTemporaryDir elsewhere;
    const Precious precious(elsewhere.path());
    QVERIFY(rig.Run(Roster({}, {"Ann"})));
    rig.server.SetStatusBody(Roster({}, {"Bob"}));
    bool swapped = false;
    // The names are taken from the body as it arrives; a link put in place of the file once
    // it is written, just before the tables are made on the poll's thread, is never opened.
    connect(
        rig.monitor.get(), &Monitor::stepStarted, this,
        [&](Monitor::Step step) {
            if (step != Monitor::Step::LoadStatus || swapped)
                return;
            swapped = true;
            QFile::remove(rig.File("server.dat"));
            QFile::link(precious.path, rig.File("server.dat"));
        },
        Qt::DirectConnection);
    QTRY_COMPARE_WITH_TIMEOUT(rig.monitor->State().Users, NameTable{"Bob"}, 5000);
    QVERIFY(swapped);
    QCOMPARE(rig.failed.size(), 0);
    QVERIFY(precious.Untouched());
}

void PlantedFilesTest::untrustedFolderOrFiles_data() {
    QTest::addColumn<QString>("file"); // empty: the folder itself
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    QTest::newRow("own folder") << QString() << false << 0700 << QString();
    QTest::newRow("own files") << "kevrola.ini" << false << 0644 << QString();
    QTest::newRow("folder of another user") << QString() << true << 0755 << "another user";
    QTest::newRow("settings of another user") << "kevrola.ini" << true << 0644 << "another user";
    QTest::newRow("watch list of another user") << "watch.txt" << true << 0644 << "another user";
    QTest::newRow("folder everyone writes") << QString() << false << 0777 << "every user";
    QTest::newRow("sticky folder everyone writes") << QString() << false << 01777 << "every user";
    QTest::newRow("settings everyone writes") << "kevrola.ini" << false << 0666 << "every user";
    // Root's primary group is no private group of a user's own kind on every
    // system; a group no user is named after is none anywhere.
    QTest::newRow("watch list a shared group writes")
        << "watch.txt" << false << 0664 << "the group";
}

void PlantedFilesTest::untrustedFolderOrFiles() {
    QFETCH(QString, file);
    QFETCH(bool, otherOwner);
    QFETCH(int, mode);
    QFETCH(QString, refusal);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir dir;
    const QString path = file.isEmpty() ? dir.path() : QDir(dir.path()).filePath(file);
    if (!file.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QByteArray native = QFile::encodeName(path);
    // 65534 is "nobody" on Debian; any uid not ours will do.
    if (otherOwner)
        QVERIFY(::chown(native.constData(), 65534, static_cast<gid_t>(-1)) == 0);
    if (refusal == QLatin1String("the group")) {
        // A group that is nobody's own: "nogroup" on Debian.
        if (::chown(native.constData(), static_cast<uid_t>(-1), 65534) != 0)
            QSKIP("cannot give the file to another group");
    }
    QVERIFY(::chmod(native.constData(), static_cast<mode_t>(mode)) == 0);

    const std::optional<QString> found = kevrola::UntrustedDataFile(dir.path());
    if (refusal.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
        return;
    }
    QVERIFY(found);
    QVERIFY2(found->contains(refusal), qPrintable(*found));
    QVERIFY2(found->contains(QDir::toNativeSeparators(path)), qPrintable(*found));
    QVERIFY2(found->contains(QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'))),
             qPrintable(*found));
    if (otherOwner)
        QVERIFY2(found->contains(QLatin1String("nobody")) ||
                     found->contains(QLatin1String("65534")),
                 qPrintable(*found));
}

// Every folder on the way decides as much as the data folder itself: whoever may rename an
// entry of one can put a folder of their own in the data folder's place.
void PlantedFilesTest::foldersOnTheWay_data() {
    QTest::addColumn<bool>("otherOwner"); // of the folder above the data folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dataFolderTheirs"); // the data folder (in a folder of its own) is
                                                // another user's, and the one above it too
    QTest::addColumn<QString>("refusal");       // empty: accepted

    QTest::newRow("above: mine, 0755") << false << 0755 << false << QString();
    QTest::newRow("above: everyone writes, sticky, my folder in it")
        << false << 01777 << false << QString();
    QTest::newRow("above: everyone writes") << false << 0777 << false << "every user can write";
    QTest::newRow("above: a shared group writes") << false << 0775 << false << "the group";
    QTest::newRow("above: another user's") << true << 0755 << false << "belongs to another user";
    QTest::newRow("two above: sticky, but the folder between is another user's")
        << false << 01777 << true << "belongs to another user";
}

void PlantedFilesTest::foldersOnTheWay() {
    QFETCH(bool, otherOwner);
    QFETCH(int, mode);
    QFETCH(bool, dataFolderTheirs);
    QFETCH(QString, refusal);
    if ((otherOwner || dataFolderTheirs || refusal == QLatin1String("the group")) &&
        ::geteuid() != 0)
        QSKIP("giving a folder to another user or group needs root");
    QTemporaryDir dir;
    const QString above = dir.filePath(QStringLiteral("above"));
    const QString between = QDir(above).filePath(QStringLiteral("between"));
    const QString data = dataFolderTheirs ? QDir(between).filePath(QStringLiteral("data"))
                                          : QDir(above).filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const QByteArray aboveName = QFile::encodeName(above);
    if (otherOwner)
        QVERIFY(::chown(aboveName.constData(), 65534, static_cast<gid_t>(-1)) == 0);
    if (refusal == QLatin1String("the group"))
        QVERIFY(::chown(aboveName.constData(), static_cast<uid_t>(-1), 65534) == 0);
    // The folder between the sticky one and the data folder is another user's.
    if (dataFolderTheirs)
        QVERIFY(::chown(QFile::encodeName(between).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(aboveName.constData(), static_cast<mode_t>(mode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0700) == 0);

    const std::optional<QString> found = kevrola::UntrustedDataFile(data);
    if (refusal.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
        return;
    }
    QVERIFY(found);
    QVERIFY2(found->contains(refusal), qPrintable(*found));
    // It names the data folder and the folder on the way that is wrong.
    const QString wrong = dataFolderTheirs ? between : above;
    QVERIFY2(found->startsWith(QStringLiteral("Refusing %1: ").arg(data)), qPrintable(*found));
    QVERIFY2(found->contains(QStringLiteral("the folder %1 on the way").arg(wrong)),
             qPrintable(*found));
}

// A symbolic link on the way is an entry of the folder it is in: whoever may replace it there
// chooses where the data folder is.
void PlantedFilesTest::linksOnTheWay_data() {
    QTest::addColumn<int>("linkFolderMode"); // of the folder that holds the link
    QTest::addColumn<bool>("linkTheirs");
    QTest::addColumn<int>("targetMode"); // of the data folder the link points at
    QTest::addColumn<QString>("refusal");

    QTest::newRow("my link in a sticky folder") << 01777 << false << 0700 << QString();
    QTest::newRow("another user's link in a sticky folder")
        << 01777 << true << 0700 << "belongs to another user, nobody";
    QTest::newRow("my link in a folder every user can write")
        << 0777 << false << 0700 << "every user can write the folder";
    QTest::newRow("my link to a folder every user can write")
        << 0755 << false << 0777 << "every user can write it";
}

void PlantedFilesTest::linksOnTheWay() {
    QFETCH(int, linkFolderMode);
    QFETCH(bool, linkTheirs);
    QFETCH(int, targetMode);
    QFETCH(QString, refusal);
    if (linkTheirs && ::geteuid() != 0)
        QSKIP("giving a link to another user needs root");
    QTemporaryDir top;
    const QString holder = top.filePath(QStringLiteral("holder"));
    const QString target = top.filePath(QStringLiteral("real/data"));
    const QString link = QDir(holder).filePath(QStringLiteral("link"));
    QVERIFY(QDir().mkpath(holder));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::link(target, link));
    if (linkTheirs)
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(holder).constData(), static_cast<mode_t>(linkFolderMode)) ==
            0);
    QVERIFY(::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(targetMode)) == 0);

    // Through the link, and through a folder below it.
    for (const QString& data : {link, link + QStringLiteral("/../data")}) {
        const std::optional<QString> found = kevrola::UntrustedDataFile(data);
        if (refusal.isEmpty()) {
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
            continue;
        }
        QVERIFY(found);
        QVERIFY2(found->contains(refusal), qPrintable(*found));
    }
}

namespace {

// A link put where the file goes, a dangling one, a pipe, or a link to a device that never
// ends; `elsewhere` holds what the links point at.
QString Plant(const QString& kind, const QString& at, const QString& elsewhere) {
    const QByteArray path = QFile::encodeName(at);
    const QString precious = QDir(elsewhere).filePath(QStringLiteral("precious"));
    if (kind == QLatin1String("link"))
        return QFile::link(precious, at) ? QString() : QStringLiteral("cannot link");
    if (kind == QLatin1String("dangling"))
        return QFile::link(QDir(elsewhere).filePath(QStringLiteral("made-by-link")), at)
                   ? QString()
                   : QStringLiteral("cannot link");
    if (kind == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), at) ? QString()
                                                            : QStringLiteral("cannot link");
    return ::mkfifo(path.constData(), 0600) == 0 ? QString() : QStringLiteral("cannot mkfifo");
}

bool IsPlanted(const QString& kind, const QString& at) {
    struct stat info {};
    if (::lstat(QFile::encodeName(at).constData(), &info) != 0)
        return false;
    return kind == QLatin1String("fifo") ? S_ISFIFO(info.st_mode) : S_ISLNK(info.st_mode);
}

} // namespace

void PlantedFilesTest::specialFileAtEachFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    // What the monitor says of it, or empty: it says nothing, the file being one it
    // replaces (the last poll's status file).
    QTest::addColumn<QString>("says");
    const QStringList kinds{"link", "dangling", "fifo", "zero"};
    const auto reason = [](const QString& kind) {
        return kind == QLatin1String("fifo") ? QStringLiteral("not a regular file")
                                             : QStringLiteral("symbolic link");
    };
    for (const QString& kind : kinds) {
        for (const char* file : {HistoryFileName, ActivityFileName, LastSeenFileName, WatchFileName,
                                 SessionsFileName, StatusFileName}) {
            const QString says =
                QLatin1String(file) == QLatin1String(StatusFileName) ? QString() : reason(kind);
            QTest::addRow("%s at %s", qPrintable(kind), file)
                << QString::fromLatin1(file) << kind << says;
        }
    }
}

// Whatever is put at a file of the data folder before the start, the monitor starts, polls,
// writes through no link, makes no file where a link points, and says what it could not use.
void PlantedFilesTest::specialFileAtEachFile() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, says);
    PollingRig rig(40, 20);
    QTemporaryDir elsewhere;
    const Precious precious(elsewhere.path());
    const QString at = rig.File(file.toLatin1().constData());
    if (file != QLatin1String(WatchFileName))
        rig.Write(WatchFileName, "Ann\n");
    const QString planted = Plant(kind, at, elsewhere.path());
    QVERIFY2(planted.isEmpty(), qPrintable(planted));

    QStringList heard;
    auto hear = [&heard](const QString& message) { heard << message; };
    kevrola::Notifier notifier(rig.monitor.get(), kevrola::NotifyConfig());
    kevrola::ActivityFile activity(rig.monitor.get());
    kevrola::SessionsFile sessions(rig.monitor.get(), notifier.Watch(), notifier.PresenceRecord());
    connect(&sessions, &kevrola::SessionsFile::writeFailed, this, hear);
    for (auto signal : {&Monitor::pollFailed, &Monitor::historyWriteFailed})
        connect(rig.monitor.get(), signal, this, hear);
    connect(&notifier, &kevrola::Notifier::watchListFailed, this, hear);
    connect(&activity, &kevrola::ActivityFile::writeFailed, this, hear);
    connect(notifier.PresenceRecord(), &kevrola::Presence::readFailed, this, hear);
    connect(notifier.PresenceRecord(), &kevrola::Presence::writeFailed, this, hear);
    // Known from the first poll on, so that she is on record from then on.
    notifier.Watch()->Reload();

    // A blocked open would never get to the initial poll.
    QVERIFY(rig.Run(Roster({}, {"Ann"})));
    QTRY_VERIFY_WITH_TIMEOUT(rig.periodic.size() >= 3, 5000);
    QVERIFY(precious.Untouched());
    QVERIFY(!QFileInfo::exists(QDir(elsewhere.path()).filePath(QStringLiteral("made-by-link"))));
    QCOMPARE(rig.monitor->State().Users, NameTable{"Ann"});
    if (says.isEmpty()) {
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(QLatin1Char('\n'))));
        return;
    }
    const bool told = std::any_of(heard.cbegin(), heard.cend(), [&](const QString& message) {
        return message.contains(QDir::toNativeSeparators(at)) && message.contains(says);
    });
    QVERIFY2(told, qPrintable(heard.join(QLatin1Char('\n'))));
    if (file == QLatin1String(LastSeenFileName)) {
        // Not written through: replaced by a record of its own.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(at).isFile() && !QFileInfo(at).isSymLink(), 5000);
        QVERIFY(ReadFile(at).contains(" Ann\n"));
    } else {
        QVERIFY(IsPlanted(kind, at));
    }
}

namespace {

// Runs `work` in a child process that is the user nobody, and waits for it.
bool AsNobody(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool ok =
            ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && work();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The attack that worked before: a folder above the data folder that another user can write
// (made so only after the start, since the start refuses it), the data folder renamed away
// during polls and one of theirs put in its place, with links at every file. The monitor goes
// on in the folder it holds, under its new name, and writes nothing into theirs.
void PlantedFilesTest::folderSwappedByAnotherUserDuringPolls() {
    if (::geteuid() != 0)
        QSKIP("acting as another user needs root");
    QTemporaryDir top;
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString shared = top.filePath(QStringLiteral("shared"));
    const QString data = QDir(shared).filePath(QStringLiteral("data"));
    const QString moved = QDir(shared).filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0700) == 0);
    QTemporaryDir elsewhere;
    QVERIFY(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755) == 0);
    const Precious precious(elsewhere.path());

    kevrola::test::TestHttpServer server;
    server.Listen();
    server.SetStatusBody(Roster({}, {"Ann"}));
    kevrola::MonitorConfig config;
    config.statusUrl = server.Address(QStringLiteral("/status/server.dat"));
    config.folder = kevrola::DataFolder(data);
    config.periodicInterval = std::chrono::milliseconds(40);
    config.initialInterval = std::chrono::milliseconds(20);
    QString error;
    const std::optional<kevrola::DataFolder> folder = kevrola::DataFolder::Hold(data, &error);
    QVERIFY2(folder, qPrintable(error));
    config.folder = *folder;
    {
        QFile watch(QDir(data).filePath(QStringLiteral("watch.txt")));
        QVERIFY(watch.open(QIODevice::WriteOnly));
        watch.write("Ann\n");
    }
    Monitor monitor(config);
    monitor.SetClock(std::make_unique<kevrola::FixedClock>(kevrola::Timestamp{"D", "T"}));
    kevrola::Notifier notifier(&monitor, kevrola::NotifyConfig());
    kevrola::ActivityFile activity(&monitor);
    notifier.Watch()->Reload();
    QSignalSpy periodic(&monitor, &Monitor::periodicPollCompleted);
    QSignalSpy initial(&monitor, &Monitor::initialPollCompleted);
    monitor.Start();
    QVERIFY(initial.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(periodic.size() >= 2, 5000);

    // Now another user may rename what the shared folder holds.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
    const QString precious2 = precious.path;
    const QString dangling = QDir(elsewhere.path()).filePath(QStringLiteral("made-by-link"));
    QVERIFY(AsNobody([&] {
        const QByteArray d = QFile::encodeName(data);
        if (::rename(d.constData(), QFile::encodeName(moved).constData()) != 0 ||
            ::mkdir(d.constData(), 0777) != 0)
            return false;
        for (const char* name : {LastSeenFileName, ActivityFileName, HistoryFileName})
            if (::symlink(QFile::encodeName(precious2).constData(), (d + '/' + name).constData()) !=
                0)
                return false;
        return ::symlink(QFile::encodeName(dangling).constData(),
                         (d + '/' + StatusFileName).constData()) == 0;
    }));
    const qsizetype before = periodic.size();
    server.SetStatusBody(Roster({}, {"Ann", "Bob"}));
    QTRY_VERIFY_WITH_TIMEOUT(periodic.size() >= before + 4, 5000);

    QVERIFY(precious.Untouched());
    QVERIFY(!QFileInfo::exists(dangling));
    // Theirs holds only what they put there.
    QCOMPARE(
        QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"activity.csv", "lastseen.txt", "log.txt", "server.dat"}));
    for (const char* name : {LastSeenFileName, ActivityFileName, HistoryFileName, StatusFileName})
        QVERIFY2(QFileInfo(QDir(data).filePath(QLatin1String(name))).isSymLink(), name);
    // The monitor's own files went with the folder it holds.
    const QDir mine(moved);
    QVERIFY(ReadFile(mine.filePath(QStringLiteral("log.txt"))).contains("New user:Bob"));
    // Each poll removes it before it downloads it anew.
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(mine.filePath(QStringLiteral("server.dat"))).contains("Bob"),
                             5000);
    QVERIFY(ReadFile(mine.filePath(QStringLiteral("lastseen.txt"))).contains(" Ann\n"));
    QVERIFY(ReadFile(mine.filePath(QStringLiteral("activity.csv"))).count('\n') >= before + 4);
    QCOMPARE(monitor.State().Users, (NameTable{"Ann", "Bob"}));
}

// Whatever the umask lets through: what the monitor makes for its records is the user's alone.
void PlantedFilesTest::whatItMakesIsPrivate() {
    const mode_t old = ::umask(0);
    PollingRig rig(40, 20);
    rig.Write(WatchFileName, "Ann\n");
    QVERIFY(::chmod(QFile::encodeName(rig.File(WatchFileName)).constData(), 0644) == 0);
    kevrola::Notifier notifier(rig.monitor.get(), kevrola::NotifyConfig());
    kevrola::ActivityFile activity(rig.monitor.get());
    notifier.Watch()->Reload();
    const bool ran = rig.Run(Roster({}, {"Ann"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(rig.File(LastSeenFileName)), 5000);
    // One the user made keeps its mode when the monitor rewrites it.
    QVERIFY(notifier.Watch()->SetWatched("Bob", true));
    ::umask(old);
    QVERIFY(ran);
    for (const char* name : {HistoryFileName, StatusFileName, ActivityFileName, LastSeenFileName}) {
        struct stat info {};
        QVERIFY2(::stat(QFile::encodeName(rig.File(name)).constData(), &info) == 0, name);
        QVERIFY2((info.st_mode & 07777) == 0600,
                 qPrintable(QStringLiteral("%1: %2").arg(name).arg(info.st_mode & 07777, 4, 8,
                                                                   QLatin1Char('0'))));
    }
    struct stat watch {};
    QVERIFY(::stat(QFile::encodeName(rig.File(WatchFileName)).constData(), &watch) == 0);
    QCOMPARE(watch.st_mode & 07777, mode_t(0644));
    QCOMPARE(ReadFile(rig.File(WatchFileName)), QByteArray("Ann\nBob\n"));
}

QTEST_GUILESS_MAIN(PlantedFilesTest)
#include "PlantedFilesTest.moc"
