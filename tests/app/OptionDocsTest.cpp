#include "app/OptionTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The options are told of three times: by --help, which the option table writes, by the
// README's table of options and by the manual page. The table is the one the program goes by;
// the two documents must name every option it has, and none it has not.
class OptionDocsTest : public QObject {
    Q_OBJECT

private slots:
    void documentsNameEveryOption_data();
    void documentsNameEveryOption();
};

namespace {

QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The options that head the rows of the README's table: "| `--proxy URL`, `--no-proxy` | ...".
QSet<QString> ReadmeOptions(const QString& text) {
    QSet<QString> names;
    static const QRegularExpression row(QStringLiteral("^\\| (`--[^|]*)\\|"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression option(QStringLiteral("`--([a-z][a-z-]*)"));
    for (const QRegularExpressionMatch& r : row.globalMatch(text))
        for (const QRegularExpressionMatch& o : option.globalMatch(r.captured(1)))
            names.insert(o.captured(1));
    return names;
}

// The options that head the tagged paragraphs of the manual page's OPTIONS section: the line
// after each .TP, where a dash is written "\-".
QSet<QString> ManualOptions(const QString& text) {
    QSet<QString> names;
    const QStringList lines = text.split(u'\n');
    bool inOptions = false;
    static const QRegularExpression option(QStringLiteral("\\\\-\\\\-([a-z]+(?:\\\\-[a-z]+)*)"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String(".SH")))
            inOptions = lines[i] == QLatin1String(".SH OPTIONS");
        if (!inOptions || lines[i] != QLatin1String(".TP") || i + 1 == lines.size())
            continue;
        for (const QRegularExpressionMatch& o : option.globalMatch(lines[i + 1]))
            names.insert(o.captured(1).replace(QLatin1String("\\-"), QLatin1String("-")));
    }
    return names;
}

} // namespace

void OptionDocsTest::documentsNameEveryOption_data() {
    QTest::addColumn<QString>("document");
    QTest::newRow("README") << QStringLiteral(KEVROLA_SOURCE_DIR "/README.md");
    QTest::newRow("manual page") << QStringLiteral(KEVROLA_SOURCE_DIR "/dist/kevrola.1");
}

void OptionDocsTest::documentsNameEveryOption() {
    QFETCH(QString, document);
    const QString text = Read(document);
    QVERIFY2(!text.isEmpty(), qPrintable(document));
    QSet<QString> table{QStringLiteral("help"), QStringLiteral("version")};
    for (const kevrola::OptionRow& row : kevrola::OptionTable(QStringLiteral("localhost:8155")))
        table.insert(QLatin1String(row.name));
    const QSet<QString> documented = QTest::currentDataTag() == QByteArrayView("README")
                                         ? ReadmeOptions(text)
                                         : ManualOptions(text);
    QStringList missing = (table - documented).values();
    QStringList unknown = (documented - table).values();
    missing.sort();
    unknown.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not documented: --") +
                                           missing.join(QLatin1String(", --"))));
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("documented, but no option: --") +
                                           unknown.join(QLatin1String(", --"))));
}

QTEST_GUILESS_MAIN(OptionDocsTest)
#include "OptionDocsTest.moc"
