#include "app/Options.h"

#include <QDir>
#include <QTest>

using kevrola::NotifyMode;
using kevrola::Options;
using kevrola::SettingsFile;

Q_DECLARE_METATYPE(kevrola::NotifyMode)
Q_DECLARE_METATYPE(kevrola::IconStyle)
Q_DECLARE_METATYPE(kevrola::IconCount)

namespace {

const QString Server = QStringLiteral("localhost:8155");

SettingsFile File(const QStringList& lines) {
    SettingsFile file{QStringLiteral("/data/kevrola.ini"), {}};
    for (const QString& line : lines)
        file.values.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    return file;
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void proxySetting_data();
    void proxySetting();
    void proxyPasswordIsNeverShown_data();
    void proxyPasswordIsNeverShown();
    void settingsFillInWhatTheCommandLineLeavesOut_data();
    void settingsFillInWhatTheCommandLineLeavesOut();
    void badSettingsNameTheFileTheKeyAndTheValue_data();
    void badSettingsNameTheFileTheKeyAndTheValue();
    void messagesAndIcon_data();
    void messagesAndIcon();
    void helpTellsOfTheFiles();
    void descriptionKeepsToTheHelpsWidth();
    void autostart_data();
    void autostart();
    void profile();
};

void OptionsTest::parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("console");
    QTest::addColumn<qint64>("maxStatusBytes");
    const qint64 sixtyFourMiB = qint64(64) * 1024 * 1024;
    QTest::newRow("defaults") << QStringList{} << "localhost:8155/status/server.dat" << 60000
                              << false << sixtyFourMiB;
    QTest::newRow("status size limit")
        << QStringList{"--max-status-size", "1"} << "localhost:8155/status/server.dat" << 60000
        << false << qint64(1024) * 1024;
    QTest::newRow("host only") << QStringList{"--server", "example.test"}
                               << "example.test/status/server.dat" << 60000 << false
                               << sixtyFourMiB;
    QTest::newRow("host and port, console")
        << QStringList{"--server=127.0.0.1:9000", "--interval", "5", "--console"}
        << "127.0.0.1:9000/status/server.dat" << 5000 << true << sixtyFourMiB;
    // The forms a user types reach the client in the one form it reads.
    QTest::newRow("pasted url") << QStringList{"--server", "http://127.0.0.1:8155/"}
                                << "127.0.0.1:8155/status/server.dat" << 60000 << false
                                << sixtyFourMiB;
    QTest::newRow("ipv6 and port")
        << QStringList{"--server", "[::1]:8155"} << "[::1]:8155/status/server.dat" << 60000 << false
        << sixtyFourMiB;
    QTest::newRow("ipv6 alone") << QStringList{"--server", "::1"} << "[::1]/status/server.dat"
                                << 60000 << false << sixtyFourMiB;
    QTest::newRow("internationalised host")
        << QStringList{"--server", "ä:80"} << "xn--4ca/status/server.dat" << 60000 << false
        << sixtyFourMiB;
    QTest::newRow("https") << QStringList{"--server", "https://game.example/"}
                           << "https://game.example/status/server.dat" << 60000 << false
                           << sixtyFourMiB;
    QTest::newRow("https and port")
        << QStringList{"--server", "HTTPS://game.example:8443"}
        << "https://game.example:8443/status/server.dat" << 60000 << false << sixtyFourMiB;
}

void OptionsTest::parses() {
    QFETCH(QStringList, args);
    QString error;
    const std::optional<Options> options =
        kevrola::ParseOptions(QStringList{"kevrola"} + args, Server, &error);
    QVERIFY2(options, qPrintable(error));
    QTEST(options->config.statusUrl, "url");
    QTEST(static_cast<int>(options->config.periodicInterval.count()), "intervalMs");
    QTEST(options->console, "console");
    QTEST(options->config.maxStatusBytes, "maxStatusBytes");
}

void OptionsTest::rejects_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("interval zero") << QStringList{"--interval", "0"} << "--interval";
    QTest::newRow("interval text") << QStringList{"--interval", "soon"} << "--interval";
    QTest::newRow("server with path") << QStringList{"--server", "host/x"} << "--server";
    QTest::newRow("server empty") << QStringList{"--server", ""} << "--server";
    QTest::newRow("port too big") << QStringList{"--server", "host:70000"} << "--server";
    QTest::newRow("port text") << QStringList{"--server", "host:http"} << "--server";
    QTest::newRow("server says what was expected")
        << QStringList{"--server", "ä b:80"} << "expected HOST, HOST:PORT, [IPv6]:PORT";
    QTest::newRow("missing value") << QStringList{"--interval"} << "interval";
    QTest::newRow("status size zero")
        << QStringList{"--max-status-size", "0"} << "--max-status-size: \"0\" (expected 1 to";
    QTest::newRow("status size with unit")
        << QStringList{"--max-status-size", "64M"} << "--max-status-size";
    QTest::newRow("status size beyond memory")
        << QStringList{"--max-status-size", "100000"} << "--max-status-size";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
    QTest::newRow("notify mode") << QStringList{"--notify", "loud"} << "--notify: \"loud\"";
    QTest::newRow("notify mode's case") << QStringList{"--notify", "All"} << "--notify";
    QTest::newRow("keep running both ways")
        << QStringList{"--keep-running", "--no-keep-running"} << "--keep-running";
    QTest::newRow("autostart neither on nor off")
        << QStringList{"--autostart", "yes"} << "--autostart";
    QTest::newRow("quiet hours without an end") << QStringList{"--quiet-hours", "23:00"}
                                                << "--quiet-hours: \"23:00\" (expected HH:MM-HH:MM";
    QTest::newRow("quiet hours of no length")
        << QStringList{"--quiet-hours", "07:00-07:00"} << "--quiet-hours";
    QTest::newRow("quiet hours past the day")
        << QStringList{"--quiet-hours", "22:00-24:00"} << "--quiet-hours";
    QTest::newRow("settle below zero") << QStringList{"--settle", "-1"} << "--settle";
    QTest::newRow("settle beyond a day")
        << QStringList{"--settle", "1441"} << "(expected 0 to 1440";
    QTest::newRow("icon style") << QStringList{"--icon-style", "black"} << "--icon-style";
    QTest::newRow("icon count") << QStringList{"--icon-count", "all"} << "--icon-count";
    QTest::newRow("ca file missing")
        << QStringList{"--ca-file", "/nonexistent/ca.pem"} << "--ca-file: \"/nonexistent/ca.pem\"";
    QTest::newRow("ca file without a certificate")
        << QStringList{"--ca-file", QFINDTESTDATA("OptionsTest.cpp")} << "holds no PEM certificate";
    QTest::newRow("socks proxy") << QStringList{"--proxy", "socks5://proxy.example:1080"}
                                 << "only http:// proxies";
    QTest::newRow("proxy with a bad port")
        << QStringList{"--proxy", "http://proxy.example:99999"} << "--proxy";
    QTest::newRow("proxy both ways")
        << QStringList{"--proxy", "http://proxy.example", "--no-proxy"} << "exclude each other";
    QTest::newRow("free-space floor below zero")
        << QStringList{"--log-min-free", "-1"} << "--log-min-free: \"-1\" (expected 0 to";
    // A value is quoted as text that cannot steer a terminal, and cut short.
    QTest::newRow("a value with an escape sequence")
        << QStringList{"--interval", "\x1b]0;owned\x07"} << "\"\\x1b]0;owned\\x07\"";
    QTest::newRow("a long value") << QStringList{"--server", QString(100000, u'a') + u'/'}
                                  << QString(80, u'a') + QChar(0x2026) + u'"';
    // The name rule itself is the folder's (monitor.AppFolderTest); here, how a bad one is told.
    QTest::newRow("a profile name with a path in it")
        << QStringList{"--profile", "../eu"} << "--profile: \"../eu\" (expected 1 to 32";
    QTest::newRow("an empty profile name") << QStringList{"--profile", ""} << "--profile: \"\"";
    QTest::newRow("a profile name with an escape sequence")
        << QStringList{"--profile", "eu\x1b[2J"} << "\"eu\\x1b[2J\"";
    QTest::newRow("a profile and a data folder")
        << QStringList{"--profile", "eu", "--data-dir", "/tmp/x"} << "use one of them";
    QTest::newRow("a data folder and a profile")
        << QStringList{"--data-dir=/tmp/x", "--profile=eu", "--console"} << "use one of them";
}

void OptionsTest::rejects() {
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    QString error;
    QVERIFY(!kevrola::ParseOptions(QStringList{"kevrola"} + args, Server, &error));
    QVERIFY2(error.contains(mentions), qPrintable(error));
    QVERIFY2(error.size() < 1000, qPrintable(error.left(1000)));
}

void OptionsTest::proxySetting_data() {
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode"); // ProxySetting::Mode
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // What --save-settings writes: never a password typed on the command line.
    QTest::addColumn<QString>("saved");
    using Mode = kevrola::net::ProxySetting::Mode;

    QTest::newRow("none given") << QStringList{} << QStringList{} << int(Mode::Automatic) << ""
                                << ""
                                << "" << QString("");
    QTest::newRow("given") << QStringList{} << QStringList{"--proxy", "http://proxy.example:3128/"}
                           << int(Mode::Given) << "proxy.example:3128"
                           << ""
                           << "" << QString("http://proxy.example:3128/");
    QTest::newRow("without scheme or port")
        << QStringList{} << QStringList{"--proxy", "proxy.example"} << int(Mode::Given)
        << "proxy.example:1080"
        << ""
        << "" << QString("proxy.example");
    QTest::newRow("credentials, escaped")
        << QStringList{} << QStringList{"--proxy", "http://me%40home:p%3Ass@[::1]:3128"}
        << int(Mode::Given) << "[::1]:3128"
        << "me@home"
        << "p:ss" << QString("http://me%40home@[::1]:3128");
    QTest::newRow("from the file") << QStringList{"proxy=http://u:pw@proxy.example:8080"}
                                   << QStringList{} << int(Mode::Given) << "proxy.example:8080"
                                   << "u"
                                   << "pw" << QString("http://u:pw@proxy.example:8080");
    QTest::newRow("--no-proxy over the file")
        << QStringList{"proxy=http://proxy.example:8080"} << QStringList{"--no-proxy"}
        << int(Mode::Direct) << ""
        << ""
        << "" << QString("none");
    QTest::newRow("none in the file")
        << QStringList{"proxy=none"} << QStringList{} << int(Mode::Direct) << ""
        << ""
        << "" << QString("none");
}

void OptionsTest::proxySetting() {
    QFETCH(QStringList, file);
    QFETCH(QStringList, args);
    QString error;
    const std::optional<Options> options =
        kevrola::ParseOptions(QStringList{"kevrola"} + args, Server, File(file), &error);
    QVERIFY2(options, qPrintable(error));
    const kevrola::net::ProxySetting& proxy = options->config.proxy;
    QTEST(int(proxy.mode), "mode");
    QTEST(options->settings.value(QStringLiteral("proxy")), "saved");
    if (proxy.mode != kevrola::net::ProxySetting::Mode::Given)
        return;
    QTEST(proxy.server.Endpoint(), "endpoint");
    QTEST(proxy.server.user, "user");
    QTEST(proxy.server.password, "password");
}

// A bad proxy value is repeated in the message, but never its password.
void OptionsTest::proxyPasswordIsNeverShown_data() {
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("command line") << QStringList{}
                                  << QStringList{"--proxy", "ftp://user:hunter2@proxy.example"};
    QTest::newRow("file") << QStringList{"proxy=http://user:hunter2@proxy.example:0"}
                          << QStringList{};
    QTest::newRow("a slash in the password, command line")
        << QStringList{} << QStringList{"--proxy", "http://user:hun/ter2@proxy.example:0"};
    QTest::newRow("a slash in the password, file")
        << QStringList{"proxy=http://user:hun/ter2@proxy.example:0"} << QStringList{};
    QTest::newRow("a scheme in the password, no scheme before it")
        << QStringList{} << QStringList{"--proxy=user:hun://ter2@proxy.example:0"};
}

void OptionsTest::proxyPasswordIsNeverShown() {
    QFETCH(QStringList, file);
    QFETCH(QStringList, args);
    QString error;
    QVERIFY(!kevrola::ParseOptions(QStringList{"kevrola"} + args, Server, File(file), &error));
    QVERIFY2(error.contains(QLatin1String("user:***@proxy.example")), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("hunter2")) && !error.contains(QLatin1String("ter2")),
             qPrintable(error));
}

void OptionsTest::settingsFillInWhatTheCommandLineLeavesOut_data() {
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<NotifyMode>("mode");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("keepRunning");
    QTest::addColumn<qint64>("maxStatusBytes");
    const qint64 mib = 1024 * 1024;
    const QStringList everything{"server=game.test:81", "interval=5",
                                 "notify=all",          "notify-command=/usr/bin/notify-send",
                                 "keep-running=true",   "max-status-size=2"};
    QTest::newRow("defaults") << QStringList{} << QStringList{}
                              << "localhost:8155/status/server.dat" << 60000 << NotifyMode::Watched
                              << "" << false << 64 * mib;
    QTest::newRow("the file") << everything << QStringList{} << "game.test:81/status/server.dat"
                              << 5000 << NotifyMode::All << "/usr/bin/notify-send" << true
                              << 2 * mib;
    QTest::newRow("the command line wins") << everything << QStringList{"--server",
                                                                        "other.test",
                                                                        "--interval",
                                                                        "7",
                                                                        "--notify",
                                                                        "none",
                                                                        "--notify-command",
                                                                        "/bin/true",
                                                                        "--no-keep-running",
                                                                        "--max-status-size",
                                                                        "3"}
                                           << "other.test/status/server.dat" << 7000
                                           << NotifyMode::None << "/bin/true" << false << 3 * mib;
    QTest::newRow("one each") << QStringList{"interval=9", "keep-running=false"}
                              << QStringList{"--notify=games", "--keep-running"}
                              << "localhost:8155/status/server.dat" << 9000 << NotifyMode::Games
                              << "" << true << 64 * mib;
    QTest::newRow("an empty command on the command line runs none")
        << everything << QStringList{"--notify-command="} << "game.test:81/status/server.dat"
        << 5000 << NotifyMode::All << "" << true << 2 * mib;
    QTest::newRow("true and false as QSettings writes them, and as numbers")
        << QStringList{"keep-running=1"} << QStringList{} << "localhost:8155/status/server.dat"
        << 60000 << NotifyMode::Watched << "" << true << 64 * mib;
    QTest::newRow("a server as the client takes it")
        << QStringList{"server=http://[::1]:9000/"} << QStringList{}
        << "[::1]:9000/status/server.dat" << 60000 << NotifyMode::Watched << "" << false
        << 64 * mib;
    // The command line's value is the one taken; what it replaces is not read.
    QTest::newRow("a bad value overridden") << QStringList{"interval=soon", "notify=loud"}
                                            << QStringList{"--interval", "3", "--notify", "watched"}
                                            << "localhost:8155/status/server.dat" << 3000
                                            << NotifyMode::Watched << "" << false << 64 * mib;
}

void OptionsTest::settingsFillInWhatTheCommandLineLeavesOut() {
    QFETCH(QStringList, file);
    QFETCH(QStringList, args);
    QString error;
    const std::optional<Options> options =
        kevrola::ParseOptions(QStringList{"kevrola"} + args, Server, File(file), &error);
    QVERIFY2(options, qPrintable(error));
    QTEST(options->config.statusUrl, "url");
    QTEST(static_cast<int>(options->config.periodicInterval.count()), "intervalMs");
    QTEST(options->config.notify.mode, "mode");
    QTEST(options->config.notify.command, "command");
    QTEST(options->config.keepRunning, "keepRunning");
    QTEST(options->config.maxStatusBytes, "maxStatusBytes");

    // What --save-settings would write reads back as this same run.
    const std::optional<Options> again = kevrola::ParseOptions(
        {"kevrola"}, Server, SettingsFile{QStringLiteral("x"), options->settings}, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->settings, options->settings);
    QCOMPARE(again->config.statusUrl, options->config.statusUrl);
    QCOMPARE(again->config.keepRunning, options->config.keepRunning);
    QCOMPARE(options->settings.keys(),
             (QStringList{"ca-file", "icon-count", "icon-style", "interval", "keep-running",
                          "log-min-free", "max-status-size", "notify", "notify-command", "proxy",
                          "quiet-hours", "server", "settle"}));
}

void OptionsTest::badSettingsNameTheFileTheKeyAndTheValue_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("interval text") << "interval=soon";
    QTest::newRow("interval zero") << "interval=0";
    QTest::newRow("interval too long") << "interval=86401";
    QTest::newRow("server with a path") << "server=host/x";
    QTest::newRow("server port") << "server=host:0";
    QTest::newRow("notify mode") << "notify=loud";
    QTest::newRow("keep running") << "keep-running=maybe";
    QTest::newRow("status size") << "max-status-size=64M";
    QTest::newRow("status size zero") << "max-status-size=0";
    QTest::newRow("quiet hours") << "quiet-hours=night";
    QTest::newRow("settle") << "settle=two";
    QTest::newRow("icon style") << "icon-style=Dark";
    QTest::newRow("icon count") << "icon-count=1";
}

void OptionsTest::badSettingsNameTheFileTheKeyAndTheValue() {
    QFETCH(QString, line);
    QString error;
    QVERIFY(!kevrola::ParseOptions({"kevrola", "--console"}, Server, File({line}), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(QStringLiteral("/data/kevrola.ini"))),
             qPrintable(error));
    QVERIFY2(error.contains(line.section(u'=', 0, 0)), qPrintable(error));
    QVERIFY2(error.contains(u'"' + line.section(u'=', 1) + u'"'), qPrintable(error));
    // Not as if it had come from the command line.
    QVERIFY2(!error.contains(QLatin1String("--")), qPrintable(error));
}

void OptionsTest::messagesAndIcon_data() {
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("quiet"); // empty: none
    QTest::addColumn<int>("settle");
    QTest::addColumn<kevrola::IconStyle>("style");
    QTest::addColumn<kevrola::IconCount>("count");
    using kevrola::IconCount;
    using kevrola::IconStyle;
    QTest::newRow("defaults") << QStringList{} << QStringList{} << "" << 1 << IconStyle::Color
                              << IconCount::None;
    QTest::newRow("command line") << QStringList{} << QStringList{"--quiet-hours", "23:00-07:00",
                                                                  "--settle",      "0",
                                                                  "--icon-style",  "auto",
                                                                  "--icon-count",  "watched"}
                                  << "23:00-07:00" << 0 << IconStyle::Auto << IconCount::Watched;
    QTest::newRow("file") << QStringList{"quiet-hours=12:30-13:15", "settle=3", "icon-style=light",
                                         "icon-count=games"}
                          << QStringList{} << "12:30-13:15" << 3 << IconStyle::Light
                          << IconCount::Games;
    // An empty value on the command line lifts the file's quiet hours for the run.
    QTest::newRow("command line over file")
        << QStringList{"quiet-hours=12:30-13:15", "icon-style=light"}
        << QStringList{"--quiet-hours", "", "--icon-style", "dark", "--icon-count", "users"} << ""
        << 1 << IconStyle::Dark << IconCount::Users;
}

void OptionsTest::messagesAndIcon() {
    QFETCH(QStringList, file);
    QFETCH(QStringList, args);
    QString error;
    const std::optional<Options> options =
        kevrola::ParseOptions(QStringList{"kevrola"} + args, Server, File(file), &error);
    QVERIFY2(options, qPrintable(error));
    const auto& quiet = options->config.notify.quietHours;
    QTEST(quiet ? QString::fromStdString(quiet->ToString()) : QString(), "quiet");
    QTEST(options->config.notify.settlePolls, "settle");
    QTEST(options->config.tray.style, "style");
    QTEST(options->config.tray.count, "count");
    // Saved and read back, the same run.
    const std::optional<Options> again = kevrola::ParseOptions(
        {"kevrola"}, Server, SettingsFile{QStringLiteral("x"), options->settings}, &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->settings, options->settings);
    QCOMPARE(again->config.notify.settlePolls, options->config.notify.settlePolls);
    QCOMPARE(again->config.tray.style, options->config.tray.style);
}

void OptionsTest::helpTellsOfTheFiles() {
    const std::optional<Options> options = kevrola::ParseOptions({"kevrola", "--help"}, Server);
    QVERIFY(options && options->help);
    for (const char* word :
         {"kevrola.ini", "watch.txt", "--save-settings", "--notify ", "--notify-command",
          "--keep-running", "overrides", "exit code 2", "--quiet-hours", "--settle", "--icon-style",
          "--icon-count", "--ca-file", "--proxy", "--no-proxy"})
        QVERIFY2(options->helpText.contains(QLatin1String(word)), word);
}

// Qt prints the description unwrapped; the list of settings in it is wrapped
// where it stands, and must not push the prose after it past the width.
void OptionsTest::descriptionKeepsToTheHelpsWidth() {
    const std::optional<Options> options = kevrola::ParseOptions({"kevrola", "--help"}, Server);
    QVERIFY(options);
    const QString text = options->helpText.section(QLatin1String("\nOptions:"), 0, 0);
    QVERIFY2(text.contains(QLatin1String("server, interval")), qPrintable(text));
    for (const QString& line : text.split(u'\n'))
        QVERIFY2(line.size() <= 79, qPrintable(line));
}

void OptionsTest::autostart_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("expected"); // -1 not given, 0 off, 1 on
    QTest::addColumn<QStringList>("repeated");
    QTest::newRow("not given") << QStringList{"--console"} << -1 << QStringList{};
    QTest::newRow("on, with other options")
        << QStringList{"--server", "127.0.0.1:9000", "--autostart", "on", "--console"} << 1
        << QStringList{"--server", "127.0.0.1:9000", "--console"};
    // Every option that takes a value is known as one: a folder named like an option is a folder.
    QTest::newRow("on, a value named like an option")
        << QStringList{"--data-dir", "--autostart", "--autostart", "on"} << 1
        << QStringList{"--data-dir", QDir::current().absoluteFilePath("--autostart")};
    QTest::newRow("on, --save-settings not repeated at each log-in")
        << QStringList{"--notify", "all", "--save-settings", "--autostart", "on"} << 1
        << QStringList{"--notify", "all"};
    QTest::newRow("off") << QStringList{"--autostart=off"} << 0 << QStringList{};
    // The entry starts the profile it was written for.
    QTest::newRow("on, for a profile")
        << QStringList{"--autostart", "on", "--profile", "eu", "--interval", "5"} << 1
        << QStringList{"--profile", "eu", "--interval", "5"};
}

void OptionsTest::autostart() {
    QFETCH(QStringList, args);
    QFETCH(int, expected);
    QString error;
    const std::optional<Options> options = kevrola::ParseOptions(
        QStringList{"kevrola"} + args, QStringLiteral("localhost:8155"), &error);
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(options->autostart ? int(*options->autostart) : -1, expected);
    QTEST(options->autostartArguments, "repeated");
}

void OptionsTest::profile() {
    QString error;
    std::optional<Options> options = kevrola::ParseOptions(
        {"kevrola", "--profile", "eu", "--server", "eu.example"}, Server, &error);
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(options->profile, QStringLiteral("eu"));
    // What the front ends and the notify command tell the user by.
    QCOMPARE(options->config.profile, QStringLiteral("eu"));
    QVERIFY(options->dataDir.isEmpty());
    QVERIFY(!options->profiles);
    options = kevrola::ParseOptions({"kevrola"}, Server, &error);
    QVERIFY2(options, qPrintable(error));
    QVERIFY(options->profile.isEmpty() && options->config.profile.isEmpty());
    options = kevrola::ParseOptions({"kevrola", "--profiles"}, Server, &error);
    QVERIFY2(options && options->profiles, qPrintable(error));
}

QTEST_GUILESS_MAIN(OptionsTest)
#include "OptionsTest.moc"
