#include "app/Autostart.h"

#include "app/CommandQuoting.h"
#include "app/RunKeyAutostart.h"
#include "app/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// freedesktop.org's desktop entry standard's reading of an Exec value, written
// from the standard's text rather than from the writer: the string escapes first,
// then the quoting, then "%%".
QStringList SplitExecValue(const QString& value) {
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n'   ? QChar(u'\n')
                         : next == u't' ? QChar(u'\t')
                         : next == u'r' ? QChar(u'\r')
                         : next == u's' ? QChar(u' ')
                                        : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u' ') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

QString ExecLineOf(const QString& entryPath) {
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return QStringLiteral("(no Exec line)");
}

} // namespace

class AutostartTest : public QObject {
    Q_OBJECT

private slots:
    void execValue_data();
    void execValue();
    void windowsCommandLine_data();
    void windowsCommandLine();
    void xdgEntry();
    void xdgEntryFailures();
    void xdgDefaultPath();
    void runKeyThroughIniStandIn();
    void entriesPerProfile();
    void arguments_data();
    void arguments();
};

void AutostartTest::execValue_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("value"); // as it stands in the file; empty: only the round trip
    QTest::newRow("plain words stay bare")
        << QStringList{"/usr/bin/kevrola", "--server", "host:8155", "--console"}
        << "/usr/bin/kevrola --server host:8155 --console";
    QTest::newRow("a space quotes the argument")
        << QStringList{"/opt/my games/kevrola", "--data-dir", "/home/a/My Data"}
        << "\"/opt/my games/kevrola\" --data-dir \"/home/a/My Data\"";
    QTest::newRow("dollar and backslash, escaped twice")
        << QStringList{"kevrola", "--data-dir", "$HOME\\x"}
        << "kevrola --data-dir \"\\\\$HOME\\\\\\\\x\"";
    QTest::newRow("percent is no field code")
        << QStringList{"kevrola", "--data-dir", "100%d"} << "kevrola --data-dir 100%%d";
    QTest::newRow("an empty argument is kept")
        << QStringList{"kevrola", "--data-dir", ""} << "kevrola --data-dir \"\"";
    QTest::newRow("every reserved character")
        << QStringList{"kevrola", "--data-dir", "a\tb\"c'd\\e>f<g~h|i&j;k$l*m?n#o(p)q`r s"}
        << QString();
    QTest::newRow("a newline and a CR")
        << QStringList{"kevrola", "--data-dir", "a\nb\rc"} << QString();
    QTest::newRow("not ASCII") << QStringList{"kevrola", "--data-dir", "/home/я/данные 1"}
                               << "kevrola --data-dir \"/home/я/данные 1\"";
}

void AutostartTest::execValue() {
    QFETCH(QStringList, command);
    QFETCH(QString, value);
    const QString written = kevrola::DesktopExecValue(command);
    if (!value.isEmpty())
        QCOMPARE(written, value);
    QVERIFY2(!written.contains(u'\n') && !written.contains(u'\r'), qPrintable(written));
    QCOMPARE(SplitExecValue(written), command);
}

void AutostartTest::windowsCommandLine_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QStringList{"C:\\Kevrola\\kevrola.exe", "--console"}
                           << "C:\\Kevrola\\kevrola.exe --console";
    QTest::newRow("spaces") << QStringList{"C:\\Program Files\\Kevrola\\kevrola.exe", "--data-dir",
                                           "D:\\My Data"}
                            << "\"C:\\Program Files\\Kevrola\\kevrola.exe\" --data-dir "
                               "\"D:\\My Data\"";
    QTest::newRow("a trailing backslash in quotes is doubled")
        << QStringList{"kevrola.exe", "--data-dir", "D:\\My Data\\"}
        << "kevrola.exe --data-dir \"D:\\My Data\\\\\"";
    QTest::newRow("a quote, and backslashes before it")
        << QStringList{"kevrola.exe", "--data-dir", "a\\\"b"}
        << "kevrola.exe --data-dir \"a\\\\\\\"b\"";
    QTest::newRow("backslashes not before a quote stay")
        << QStringList{"kevrola.exe", "--data-dir", "\\\\server\\share\\x y"}
        << "kevrola.exe --data-dir \"\\\\server\\share\\x y\"";
    QTest::newRow("empty") << QStringList{"kevrola.exe", "--data-dir", ""}
                           << "kevrola.exe --data-dir \"\"";
}

void AutostartTest::windowsCommandLine() {
    QFETCH(QStringList, command);
    QTEST(kevrola::WindowsCommandLine(command), "line");
}

void AutostartTest::xdgEntry() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/autostart/kevrola.desktop"));
    kevrola::XdgAutostart place(path);
    QString error;
    const QStringList first{"/usr/bin/kevrola", "--server", "a b"};
    QCOMPARE(place.Write(first, &error).value_or(error), path);
    QCOMPARE(SplitExecValue(ExecLineOf(path)), first);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\n"));
    QVERIFY(text.contains("\nIcon=kevrola\n"));
    file.close();

    // A second run with other options replaces the entry rather than adding one.
    const QStringList second{"/usr/bin/kevrola", "--console"};
    QCOMPARE(place.Write(second, &error).value_or(error), path);
    QCOMPARE(SplitExecValue(ExecLineOf(path)), second);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);

    QCOMPARE(place.Remove(&error).value_or(error), path);
    QVERIFY(!QFile::exists(path));
    // Off when it is already off is no failure.
    QCOMPARE(place.Remove(&error).value_or(error), path);
}

void AutostartTest::xdgEntryFailures() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("config")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    kevrola::XdgAutostart underAFile(dir.filePath(QStringLiteral("config/autostart/x.desktop")));
    QVERIFY(!underAFile.Write({"kevrola"}, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("config")))),
             qPrintable(error));

    // A folder where the entry should be cannot be removed as an entry.
    const QString folder = dir.filePath(QStringLiteral("entry.desktop"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    kevrola::XdgAutostart onAFolder(folder);
    QVERIFY(!onAFolder.Remove(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(folder)), qPrintable(error));
    QVERIFY(!onAFolder.Write({"kevrola"}, &error));
}

void AutostartTest::xdgDefaultPath() {
#ifdef Q_OS_WIN
    QSKIP("XDG_CONFIG_HOME is a freedesktop.org desktop's; Windows' autostart is the Run key");
#endif
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString set = kevrola::XdgAutostart::DefaultPath();
    qunsetenv("XDG_CONFIG_HOME");
    const QString unset = kevrola::XdgAutostart::DefaultPath();
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(set, dir.filePath(QStringLiteral("autostart/kevrola.desktop")));
    QCOMPARE(unset, QDir::homePath() + QStringLiteral("/.config/autostart/kevrola.desktop"));
}

void AutostartTest::runKeyThroughIniStandIn() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Run.ini"));
    kevrola::RunKeyAutostart place(std::make_unique<QSettings>(ini, QSettings::IniFormat));
    const QString other = QStringLiteral("OtherProgram");
    {
        QSettings seeded(ini, QSettings::IniFormat);
        seeded.setValue(other, QStringLiteral("C:\\other.exe"));
    }
    QString error;
    const QStringList command{"C:/Program Files/Kevrola/kevrola.exe", "--data-dir", "D:\\a b\\"};
    QVERIFY2(place.Write(command, &error), qPrintable(error));
    {
        QSettings key(ini, QSettings::IniFormat);
        // The program in Windows' own separators, the whole line as Windows splits it.
        QCOMPARE(key.value(QLatin1String(kevrola::RunKeyAutostart::ValueName)).toString(),
                 QStringLiteral("\"C:\\Program Files\\Kevrola\\kevrola.exe\" --data-dir "
                                "\"D:\\a b\\\\\""));
        QCOMPARE(key.value(other).toString(), QStringLiteral("C:\\other.exe"));
    }
    QVERIFY2(place.Remove(&error), qPrintable(error));
    {
        QSettings key(ini, QSettings::IniFormat);
        QVERIFY(!key.contains(QLatin1String(kevrola::RunKeyAutostart::ValueName)));
        QCOMPARE(key.value(other).toString(), QStringLiteral("C:\\other.exe"));
    }
    QVERIFY2(place.Remove(&error), qPrintable(error));
}

// Each profile's entry is its own: writing or removing one leaves the default program's and
// the other profiles' as they are, in the XDG folder and in the Run key.
void AutostartTest::entriesPerProfile() {
    QCOMPARE(kevrola::AutostartEntryName(QString()), QStringLiteral("Kevrola"));
    QCOMPARE(kevrola::AutostartEntryName(QStringLiteral("eu")), QStringLiteral("Kevrola eu"));
    QCOMPARE(QFileInfo(kevrola::XdgAutostart::DefaultPath()).fileName(),
             QStringLiteral("kevrola.desktop"));
    QCOMPARE(QFileInfo(kevrola::XdgAutostart::DefaultPath(QStringLiteral("eu"))).fileName(),
             QStringLiteral("kevrola-eu.desktop"));
    QCOMPARE(QFileInfo(kevrola::XdgAutostart::DefaultPath(QStringLiteral("eu"))).dir(),
             QFileInfo(kevrola::XdgAutostart::DefaultPath()).dir());

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Run.ini"));
    const auto runKey = [&](const QString& profile) {
        return kevrola::RunKeyAutostart(std::make_unique<QSettings>(ini, QSettings::IniFormat),
                                        kevrola::AutostartEntryName(profile));
    };
    const auto xdg = [&](const QString& profile) {
        const QString file = profile.isEmpty() ? QStringLiteral("kevrola.desktop")
                                               : QStringLiteral("kevrola-%1.desktop").arg(profile);
        return kevrola::XdgAutostart(dir.filePath(QStringLiteral("autostart/") + file),
                                     kevrola::AutostartEntryName(profile));
    };
    QString error;
    for (const QString& profile : {QString(), QStringLiteral("eu"), QStringLiteral("us")}) {
        const QStringList command{"kevrola", "--profile", profile};
        QVERIFY2(runKey(profile).Write(command, &error), qPrintable(error));
        QVERIFY2(xdg(profile).Write(command, &error), qPrintable(error));
    }
    QVERIFY2(runKey(QStringLiteral("eu")).Remove(&error), qPrintable(error));
    QVERIFY2(xdg(QStringLiteral("eu")).Remove(&error), qPrintable(error));
    QSettings key(ini, QSettings::IniFormat);
    QCOMPARE(key.allKeys(), (QStringList{"Kevrola", "Kevrola us"}));
    QCOMPARE(key.value(QStringLiteral("Kevrola us")).toString(),
             QStringLiteral("kevrola --profile us"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("autostart"))).entryList(QDir::Files),
             (QStringList{"kevrola-us.desktop", "kevrola.desktop"}));
    QFile us(dir.filePath(QStringLiteral("autostart/kevrola-us.desktop")));
    QVERIFY(us.open(QIODevice::ReadOnly));
    const QByteArray text = us.readAll();
    QVERIFY2(text.contains("\nName=Kevrola us\n"), text.constData());
    QCOMPARE(SplitExecValue(ExecLineOf(us.fileName())),
             (QStringList{"kevrola", "--profile", "us"}));
}

// Where the rows below start the program from, and an absolute folder elsewhere: on Windows a
// path without a drive is not absolute.
#ifdef Q_OS_WIN
const QString Root = QStringLiteral("C:/");
const QString Elsewhere = QStringLiteral("D:/srv/k");
#else
const QString Root = QStringLiteral("/");
const QString Elsewhere = QStringLiteral("/srv/k");
#endif
const QString WorkingDir = Root + QStringLiteral("home/a");

void AutostartTest::arguments_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("repeated");
    QTest::newRow("--autostart and its value go")
        << QStringList{"--server", "h:1", "--autostart", "on", "--console"}
        << QStringList{"--server", "h:1", "--console"};
    QTest::newRow("--autostart=on goes")
        << QStringList{"--autostart=on", "--interval=5"} << QStringList{"--interval=5"};
    QTest::newRow("a relative data folder is made absolute")
        << QStringList{"--data-dir", "data", "--autostart", "on"}
        << QStringList{"--data-dir", WorkingDir + "/data"};
    QTest::newRow("... also with =")
        << QStringList{"--data-dir=../b"} << QStringList{"--data-dir=" + Root + "home/b"};
    QTest::newRow("an absolute one stays")
        << QStringList{"--data-dir", Elsewhere} << QStringList{"--data-dir", Elsewhere};
    QTest::newRow("a value that looks like the option is a value")
        << QStringList{"--server", "--autostart", "--autostart", "on"}
        << QStringList{"--server", "--autostart"};
    QTest::newRow("a relative authority file is made absolute")
        << QStringList{"--ca-file", "certs/ca.pem"}
        << QStringList{"--ca-file", WorkingDir + "/certs/ca.pem"};
    QTest::newRow("a proxy's password stays out of the entry")
        << QStringList{"--proxy", "http://me:secret@proxy.example:3128", "--proxy=http://u:pw@p:1"}
        << QStringList{"--proxy", "http://me@proxy.example:3128", "--proxy=http://u@p:1"};
    QTest::newRow("a proxy without one stays") << QStringList{"--proxy", "proxy.example:3128"}
                                               << QStringList{"--proxy", "proxy.example:3128"};
    QTest::newRow("options without values, short ones too")
        << QStringList{"--console", "-v", "--autostart", "off"} << QStringList{"--console", "-v"};
}

void AutostartTest::arguments() {
    QFETCH(QStringList, given);
    QTEST(kevrola::AutostartArguments(given, WorkingDir), "repeated");
}

QTEST_GUILESS_MAIN(AutostartTest)
#include "AutostartTest.moc"
