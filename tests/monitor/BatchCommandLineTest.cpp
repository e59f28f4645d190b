/*
 * Checks how a batch script's path and arguments are turned into one command line for cmd. The
 * fixed head runs cmd with extensions on, delayed expansion off and AutoRun skipped. Then /c takes
 * the whole command inside an outer pair of quotes, around the quoted script and its arguments.
 * Arguments are quoted so that the characters cmd treats as commands stay inside quotes. Inputs
 * cmd would cut short, such as a line break or a NUL, make BatchCommandLine return nothing.
 */
#include "monitor/BatchCommandLine.h"

#include <QTest>

using kevrola::BatchCommandLine;
using kevrola::IsBatchFile;

namespace {

const QString Script = QStringLiteral("C:\\hook dir\\tell.cmd");
// The outer quote after /c, the script's own quoted path and the space before the first argument;
// each expected line ends with the outer closing quote.
const QString Head = QStringLiteral("/e:ON /v:OFF /d /c \"\"C:\\hook dir\\tell.cmd\" ");

// What cmd reads outside quotes once it has dropped the first and last quote
// after /c: each " toggles, and the rest is where & | < > ^ ( ) are commands.
QString OutsideQuotes(const QString& line) {
    // Skips "/c " and the outer opening quote; the last character, the outer closing quote, is
    // left out on the next line.
    const qsizetype start = line.indexOf(QLatin1String("/c \"")) + 4;
    const QString command = line.mid(start, line.size() - start - 1);
    QString outside;
    bool quoted = false;
    for (const QChar c : command) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted)
            outside += c;
    }
    return outside;
}

} // namespace

class BatchCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void knowsABatchFile_data();
    void knowsABatchFile();
    void quotesForCmd_data();
    void quotesForCmd();
    void keepsEveryHostileNameInsideQuotes_data();
    void keepsEveryHostileNameInsideQuotes();
    void refusesWhatCmdWouldCut_data();
    void refusesWhatCmdWouldCut();
};

void BatchCommandLineTest::knowsABatchFile_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("batch");
    QTest::newRow(".cmd") << "C:\\hooks\\tell.cmd" << true;
    QTest::newRow(".BAT in capitals") << "TELL.BAT" << true;
    // The extension is taken after trailing dots and spaces are dropped, and is compared without
    // regard to case.
    QTest::newRow("trailing dots and spaces, which Windows drops") << "tell.cmd. ." << true;
    QTest::newRow(".exe") << "C:\\tools\\notify.exe" << false;
    QTest::newRow("cmd without a dot") << "hooks\\cmd" << false;
    QTest::newRow("a longer extension") << "tell.cmdx" << false;
}

void BatchCommandLineTest::knowsABatchFile() {
    QFETCH(QString, program);
    QTEST(IsBatchFile(program), "batch");
}

void BatchCommandLineTest::quotesForCmd_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("written");
    QTest::newRow("a plain word as it is") << "Ann"
                                           << "Ann";
    QTest::newRow("spaces quoted") << "Ann came online"
                                   << "\"Ann came online\"";
    QTest::newRow("a quote doubled, so cmd stays inside the quotes")
        << "Ann\" & echo owned> p.txt & \"x"
        << "\"Ann\"\" & echo owned> p.txt & \"\"x\"";
    // Each % becomes %%cd:~,%, so "%OS%" is written as %%cd:~,%OS%%cd:~,%, and the argument's two
    // signs never enclose OS alone.
    QTest::newRow("% kept from pairing into a variable") << "Ann %OS% came"
                                                         << "\"Ann %%cd:~,%OS%%cd:~,% came\"";
    QTest::newRow("! is only a character") << "Hi!"
                                           << "\"Hi!\"";
    // The backslash before the quote doubles to two and the quote doubles to "", so a\"b is
    // written as "a\\""b".
    QTest::newRow("backslashes before a quote doubled") << "a\\\"b"
                                                        << "\"a\\\\\"\"b\"";
    QTest::newRow("a trailing backslash cannot escape the closing quote") << "dir\\"
                                                                          << "\"dir\\\\\"";
    QTest::newRow("an empty message still one argument") << ""
                                                         << "\"\"";
    QTest::newRow("Cyrillic needs no quotes") << "Иван"
                                              << "Иван";
}

void BatchCommandLineTest::quotesForCmd() {
    QFETCH(QString, argument);
    QFETCH(QString, written);
    QCOMPARE(BatchCommandLine(Script, {argument}), std::optional<QString>(Head + written + '"'));
}

void BatchCommandLineTest::keepsEveryHostileNameInsideQuotes_data() {
    QTest::addColumn<QString>("argument");
    QTest::newRow("& after a quote") << "\" & calc & \"";
    QTest::newRow("pipe and redirection") << "a\"|b>c<d\"";
    QTest::newRow("caret and brackets") << "\"^(x)^\"";
    QTest::newRow("quote after backslashes") << "a\\\\\" & x";
    QTest::newRow("odd quotes") << "\"\"\" & x";
    QTest::newRow("a lone quote at the end") << "x & y\"";
}

void BatchCommandLineTest::keepsEveryHostileNameInsideQuotes() {
    QFETCH(QString, argument);
    // A second argument, b&c, follows each hostile one, so a quote left unbalanced by the first
    // would leave its & outside quotes.
    const std::optional<QString> line = BatchCommandLine(Script, {argument, QStringLiteral("b&c")});
    QVERIFY(line);
    const QString outside = OutsideQuotes(*line);
    // None of cmd's command characters may appear in what lies outside quotes.
    for (const QChar c : QStringLiteral("&|<>^()"))
        QVERIFY2(!outside.contains(c), qPrintable(*line));
}

void BatchCommandLineTest::refusesWhatCmdWouldCut_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("argument");
    QTest::newRow("a line break ends cmd's command") << Script << "Ann\r\n& calc";
    QTest::newRow("a NUL") << Script << QString(QStringLiteral("Ann")) + QChar(0);
    // Script names are not escaped as arguments are: a quote in one, or a trailing backslash,
    // makes the whole line refused.
    QTest::newRow("a quote in the script's name") << "C:\\a\"b.cmd"
                                                  << "Ann";
    QTest::newRow("a script name ending in a backslash") << "C:\\hooks\\"
                                                         << "Ann";
}

void BatchCommandLineTest::refusesWhatCmdWouldCut() {
    QFETCH(QString, script);
    QFETCH(QString, argument);
    // Refused inputs give std::nullopt rather than a line with the bad part dropped.
    QCOMPARE(BatchCommandLine(script, {argument}), std::nullopt);
}

QTEST_GUILESS_MAIN(BatchCommandLineTest)
#include "BatchCommandLineTest.moc"
