#include "core/DataFiles.h"
#include "monitor/DataFolderCheck.h"
#include "monitor/MonitorFixture.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using kevrola::Monitor;
using kevrola::NameTable;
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

QTEST_GUILESS_MAIN(PlantedFilesTest)
#include "PlantedFilesTest.moc"
