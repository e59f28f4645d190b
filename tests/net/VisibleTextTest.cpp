#include "net/VisibleText.h"

#include <QtTest>

using kevrola::net::LineBreaks;
using kevrola::net::Visible;
using kevrola::net::VisibleLocal8Bit;

// What a server or a file may put in a name or a value, and what a terminal or
// a message then shows of it.
class VisibleTextTest : public QObject {
    Q_OBJECT

private slots:
    void escapesWhatSteersATerminal_data();
    void escapesWhatSteersATerminal();
    void cutsLongText_data();
    void cutsLongText();
    void bytesOfTheConsole();
};

void VisibleTextTest::escapesWhatSteersATerminal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Ann Bob"
                           << "Ann Bob";
    QTest::newRow("window title") << "\x1b]0;owned\x07"
                                  << "\\x1b]0;owned\\x07";
    QTest::newRow("clipboard") << "\x1b]52;c;ZXZpbA==\x07"
                               << "\\x1b]52;c;ZXZpbA==\\x07";
    QTest::newRow("clear screen") << "\x1b[2J"
                                  << "\\x1b[2J";
    QTest::newRow("backspace and carriage return") << "ok\b\b\rno"
                                                   << "ok\\x08\\x08\\x0dno";
    QTest::newRow("delete") << "a\x7f"
                            << "a\\x7f";
    QTest::newRow("C1 introducer") << QString(QChar(0x9b)) + "2J"
                                   << "\\x9b2J";
    QTest::newRow("last C1") << QString(QChar(0x9f)) << "\\x9f";
    QTest::newRow("first character after C1 stays")
        << QString(QChar(0xa0)) + QString::fromUtf8("Яна")
        << QString(QChar(0xa0)) + QString::fromUtf8("Яна");
    QTest::newRow("line break") << "a\nb"
                                << "a\\x0ab";
    // What turns the rest of a line around, or hides in it, and steers the reader instead.
    QTest::newRow("right-to-left override")
        << QString::fromUtf8("anna\u202Etxt.exe") << "anna\\u202etxt.exe";
    QTest::newRow("isolates and marks") << QString::fromUtf8("\u2066a\u2069\u200Eb\u200F\u061C")
                                        << "\\u2066a\\u2069\\u200eb\\u200f\\u061c";
    QTest::newRow("zero width") << QString::fromUtf8("an\u200Bna\u200C\u200D")
                                << "an\\u200bna\\u200c\\u200d";
    QTest::newRow("byte order mark and soft hyphen")
        << QString::fromUtf8("an\uFEFFna\u00AD") << "an\\ufeffna\\u00ad";
    QTest::newRow("line and paragraph separators")
        << QString::fromUtf8("a\u2028b\u2029c") << "a\\u2028b\\u2029c";
    QTest::newRow("tag characters past the BMP")
        << QString::fromUtf8("anna\U000E0041\U000E007F") << "anna\\U000e0041\\U000e007f";
    QTest::newRow("letters and emoji past the BMP stay")
        << QString::fromUtf8("\u05D0\u0628 \U0001F600")
        << QString::fromUtf8("\u05D0\u0628 \U0001F600");
}

void VisibleTextTest::escapesWhatSteersATerminal() {
    QFETCH(QString, text);
    QTEST(Visible(text), "shown");
}

void VisibleTextTest::cutsLongText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("shown");
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("at the limit") << QString(80, u'a') << 80 << QString(80, u'a');
    QTest::newRow("one past") << QString(81, u'a') << 80 << QString(80, u'a') + ellipsis;
    // The limit counts what came, not its escapes: a cut never splits "\x1b".
    QTest::newRow("escapes before the cut")
        << "\x1b\x1b\x1b" + QString(10, u'b') << 4 << "\\x1b\\x1b\\x1bb" + ellipsis;
    QTest::newRow("never half a surrogate pair")
        << QString(3, u'a') + QString::fromUtf8("😀😀") << 4 << QString(3, u'a') + ellipsis;
}

void VisibleTextTest::cutsLongText() {
    QFETCH(QString, text);
    QFETCH(int, max);
    QTEST(Visible(text, max), "shown");
}

void VisibleTextTest::bytesOfTheConsole() {
    // Messages keep their own line breaks and nothing else.
    QCOMPARE(Visible(QStringLiteral("one\n\x1b[2Jtwo"), -1, LineBreaks::Keep),
             QStringLiteral("one\n\\x1b[2Jtwo"));
    QCOMPARE(VisibleLocal8Bit("D[T] New user:Ann"), QByteArray("D[T] New user:Ann"));
    QCOMPARE(VisibleLocal8Bit("D[T] New user:\x1b]0;x\x07"),
             QByteArray("D[T] New user:\\x1b]0;x\\x07"));
#ifndef Q_OS_WIN
    // UTF-8 names stay as they are; C1 in UTF-8 is escaped.
    QCOMPARE(VisibleLocal8Bit("\xd0\xaf\xc2\x9b"), QByteArray("\xd0\xaf\\x9b"));
    // A console line with an override in a name; log.txt keeps the bytes, the terminal not.
    QCOMPARE(VisibleLocal8Bit("New user:ann\xe2\x80\xae"
                              "exe.txt"),
             QByteArray("New user:ann\\u202eexe.txt"));
#endif
}

QTEST_GUILESS_MAIN(VisibleTextTest)
#include "VisibleTextTest.moc"
