#include "monitor/BatchCommandLine.h"

namespace kevrola {

namespace {

// Characters that need no quotes for cmd; anything else in ASCII might.
bool PlainForCmd(QChar c) {
    if (c.unicode() >= 0x80)
        return !c.isNonCharacter() && c.category() != QChar::Other_Control &&
               c.category() != QChar::Other_Format;
    return c.isLetterOrNumber() || QStringLiteral("#$*+-./:?@\\_").contains(c);
}

void AppendArgument(QString& line, const QString& argument) {
    bool quote = argument.isEmpty() || argument.endsWith(QLatin1Char('\\'));
    for (const QChar c : argument)
        quote = quote || !PlainForCmd(c);
    if (quote)
        line += QLatin1Char('"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            line += c;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Backslashes before a quote are doubled for the program's own
            // reading of its arguments; the quote is doubled for cmd, which
            // so stays inside the quoted text.
            line += QString(backslashes, QLatin1Char('\\'));
            line += QLatin1Char('"');
        } else if (c == QLatin1Char('%')) {
            // cmd expands %NAME% even inside quotes. "%cd:~,%" is an empty
            // part of the current folder's name: put before each %, it leaves
            // the % in place and keeps cmd from pairing it with the next one.
            line += QStringLiteral("%%cd:~,");
        }
        backslashes = 0;
        line += c;
    }
    if (quote) {
        line += QString(backslashes, QLatin1Char('\\'));
        line += QLatin1Char('"');
    }
}

} // namespace

bool IsBatchFile(const QString& program) {
    QString name = program;
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive);
}

std::optional<QString> BatchCommandLine(const QString& script, const QStringList& arguments) {
    if (script.isEmpty() || script.contains(QLatin1Char('"')) ||
        script.endsWith(QLatin1Char('\\')) || script.contains(QChar(0)))
        return std::nullopt;
    for (const QString& argument : arguments)
        if (argument.contains(QLatin1Char('\r')) || argument.contains(QLatin1Char('\n')) ||
            argument.contains(QChar(0)))
            return std::nullopt;
    // Extensions on for the %cd:~,% above, delayed expansion off so that ! is
    // only a character, no AutoRun commands; cmd drops the first and the last
    // quote of what follows /c.
    QString line = QStringLiteral("/e:ON /v:OFF /d /c \"\"") + script + QLatin1Char('"');
    for (const QString& argument : arguments) {
        line += QLatin1Char(' ');
        AppendArgument(line, argument);
    }
    line += QLatin1Char('"');
    return line;
}

} // namespace kevrola
