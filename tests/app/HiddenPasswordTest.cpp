#include "app/HiddenPassword.h"

#include <QtTest>
#include <string>
#include <vector>

// What other users see of the command line once the options are read: the proxy's password in
// stars, every other byte as it was.
class HiddenPasswordTest : public QObject {
    Q_OBJECT

private slots:
    void hidesThePasswordInArgv_data();
    void hidesThePasswordInArgv();
    void hidesThePasswordInAWindowsCommandLine_data();
    void hidesThePasswordInAWindowsCommandLine();
};

void HiddenPasswordTest::hidesThePasswordInArgv_data() {
    QTest::addColumn<QStringList>("arguments"); // after "kevrola"
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("--proxy URL") << QStringList{"--console", "--proxy", "http://bob:secret@p:3128"}
                                 << QStringList{"--console", "--proxy", "http://bob:******@p:3128"};
    QTest::newRow("--proxy=URL") << QStringList{"--proxy=http://bob:pa/ss@p"}
                                 << QStringList{"--proxy=http://bob:*****@p"};
    QTest::newRow("a scheme in the password, none before it")
        << QStringList{"--proxy", "bob:pa://ss@p"} << QStringList{"--proxy", "bob:*******@p"};
    QTest::newRow("each byte of a UTF-8 password")
        << QStringList{"--proxy", QString::fromUtf8("http://bob:\u043a\u043e\u0434@p")}
        << QStringList{"--proxy", "http://bob:******@p"};
    QTest::newRow("both of two") << QStringList{"--proxy", "http://a:1@p", "--proxy=http://b:22@q"}
                                 << QStringList{"--proxy", "http://a:*@p", "--proxy=http://b:**@q"};
    QTest::newRow("no password") << QStringList{"--proxy", "http://bob@p"}
                                 << QStringList{"--proxy", "http://bob@p"};
    QTest::newRow("another option's value")
        << QStringList{"--notify-command", "http://bob:secret@p"}
        << QStringList{"--notify-command", "http://bob:secret@p"};
    QTest::newRow("after --") << QStringList{"--seen", "--", "--proxy", "http://bob:secret@p"}
                              << QStringList{"--seen", "--", "--proxy", "http://bob:secret@p"};
    QTest::newRow("--proxy without a value") << QStringList{"--proxy"} << QStringList{"--proxy"};
}

void HiddenPasswordTest::hidesThePasswordInArgv() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    // As the system hands them over: each argument a string of its own in writable memory.
    std::vector<std::string> storage{"kevrola"};
    for (const QString& argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& argument : storage)
        argv.push_back(argument.data());
    kevrola::HideProxyPasswords(static_cast<int>(argv.size()), argv.data());
    QStringList after;
    for (std::size_t i = 1; i < argv.size(); ++i)
        after << QString::fromStdString(argv[i]);
    QCOMPARE(after, shown);
}

void HiddenPasswordTest::hidesThePasswordInAWindowsCommandLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "kevrola.exe --proxy http://bob:secret@p"
                           << "kevrola.exe --proxy http://bob:******@p";
    QTest::newRow("program in quotes, password with a blank in quotes")
        << R"("C:\Program Files\kevrola.exe" --proxy "http://bob:se cret@p")"
        << R"("C:\Program Files\kevrola.exe" --proxy "http://bob:*******@p")";
    QTest::newRow("--proxy=URL in quotes") << R"(k "--proxy=http://bob:secret@p" --console)"
                                           << R"(k "--proxy=http://bob:******@p" --console)";
    QTest::newRow("an escaped quote") << R"(k --proxy "http://bob:a\"b@p")"
                                      << R"(k --proxy "http://bob:****@p")";
    QTest::newRow("a doubled quote in quotes") << R"(k --proxy "http://bob:a""b@p")"
                                               << R"(k --proxy "http://bob:****@p")";
    QTest::newRow("backslashes before no quote") << R"(k --proxy http://bob:a\\b@p)"
                                                 << R"(k --proxy http://bob:****@p)";
    // The quote that ends the quoted part stays, and so the rest reads as before.
    QTest::newRow("a backslash pair before a closing quote")
        << R"(k --proxy="http://bob:a\\"@p --console)"
        << R"(k --proxy="http://bob:***"@p --console)";
    QTest::newRow("quotes inside the password") << R"(k --proxy http://bob:se"cr"et@p)"
                                                << R"(k --proxy http://bob:**"**"**@p)";
    QTest::newRow("nothing to hide") << R"(k --proxy http://p:3128 --server "a b")"
                                     << R"(k --proxy http://p:3128 --server "a b")";
    QTest::newRow("after --") << R"(k --seen -- --proxy http://bob:secret@p)"
                              << R"(k --seen -- --proxy http://bob:secret@p)";
}

void HiddenPasswordTest::hidesThePasswordInAWindowsCommandLine() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    std::u16string text = line.toStdU16String();
    QCOMPARE(kevrola::HideProxyPasswordsInCommandLine(text), line != shown);
    QCOMPARE(QString::fromStdU16String(text), shown);
}

QTEST_GUILESS_MAIN(HiddenPasswordTest)
#include "HiddenPasswordTest.moc"
