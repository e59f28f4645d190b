/*
 * Turns an argument list into one string that a desktop entry's Exec key or a Windows command line
 * splits back into the same arguments. Each argument is quoted on its own, then the parts are
 * joined with single spaces; the desktop form adds the string-value escapes over the joined line.
 */
#include "app/CommandQuoting.h"

namespace kevrola {

namespace {

// The characters the desktop entry standard reserves: an argument holding one must be quoted.
constexpr QLatin1String ExecReserved(" \t\n\"'\\><~|&;$*?#()`");

// An empty argument is quoted too: written bare it would vanish between two blanks when the line
// is split.
bool NeedsExecQuotes(const QString& argument) {
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (ExecReserved.contains(c))
            return true;
    }
    return false;
}

// Doubling "%" comes first, so "50%" becomes "50%%" and is no field code. The quoting test reads
// the original text, which gives the same answer, since "%" is not reserved.
QString ExecArgument(const QString& argument) {
    QString out = argument;
    out.replace(u'%', QLatin1String("%%"));
    if (!NeedsExecQuotes(argument))
        return out;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : out) {
        // Inside double quotes only these four characters take a backslash: a$b becomes "a\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

// The string escapes are undone before the Exec quoting is: applied last here.
QString StringValue(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// Worked example: the argument a\b gets Exec quoting as "a\\b", and the string escapes then double
// each backslash, giving "a\\\\b".
QString DesktopExecValue(const QStringList& command) {
    QStringList parts;
    for (const QString& argument : command)
        parts << ExecArgument(argument);
    return StringValue(parts.join(u' '));
}

QString WindowsCommandLine(const QStringList& command) {
    QStringList parts;
    for (const QString& argument : command) {
        // Only blanks and quotes force quoting here. An empty argument becomes "", so it still
        // counts as one argument.
        const bool plain = !argument.isEmpty() && !argument.contains(u' ') &&
                           !argument.contains(u'\t') && !argument.contains(u'"');
        if (plain) {
            parts << argument;
            continue;
        }
        // Backslashes count only before a quote: doubled there, the quote escaped.
        QString quoted = QStringLiteral("\"");
        int backslashes = 0;
        for (const QChar c : argument) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            // The 2n+1 rule: in a\"b the one backslash becomes three before the escaped quote,
            // giving "a\\\"b".
            if (c == u'"')
                backslashes = backslashes * 2 + 1;
            quoted += QString(backslashes, u'\\') + c;
            backslashes = 0;
        }
        quoted += QString(backslashes * 2, u'\\') + u'"';
        parts << quoted;
    }
    return parts.join(u' ');
}

} // namespace kevrola
