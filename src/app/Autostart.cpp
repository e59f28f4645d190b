#include "app/Autostart.h"

#include "app/OptionTable.h"
#include "app/RunKeyAutostart.h"
#include "app/XdgAutostart.h"
#include "monitor/AppFolder.h"
#include "net/ProxyChoice.h"

#include <QDir>
#include <QMap>

namespace kevrola {

std::unique_ptr<AutostartPlace> NativeAutostartPlace(const QString& profile) {
#if defined(Q_OS_WIN)
    return std::make_unique<RunKeyAutostart>(RunKeyAutostart::NativeRunKey(),
                                             AutostartEntryName(profile));
#else
    return std::make_unique<XdgAutostart>(XdgAutostart::DefaultPath(profile),
                                          AutostartEntryName(profile));
#endif
}

QString AutostartEntryName(const QString& profile) {
    const QString name = QLatin1String(RunKeyAutostart::ValueName);
    return profile.isEmpty() ? name : name + u' ' + profile;
}

QStringList AutostartArguments(const QStringList& arguments, const QString& workingDir) {
    QMap<QString, const OptionRow*> rows;
    const std::vector<OptionRow> table = OptionTable(QString());
    for (const OptionRow& row : table)
        rows.insert(QLatin1String(row.name), &row);
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            out << arguments.mid(i);
            break;
        }
        const QString name = argument.startsWith(QLatin1String("--"))
                                 ? argument.mid(2).section(u'=', 0, 0)
                                 : QString();
        const OptionRow* row = rows.value(name);
        const bool inlineValue = !name.isEmpty() && argument.contains(u'=');
        // A value is never taken for an option, whatever it looks like.
        const bool takesNext =
            !inlineValue && row && !row->valueName.isEmpty() && i + 1 < arguments.size();
        QString value = inlineValue ? argument.section(u'=', 1)
                        : takesNext ? arguments.at(++i)
                                    : QString();
        const Repeat repeat = row ? row->repeat : Repeat::AsGiven;
        if (repeat == Repeat::Never)
            continue;
        if (repeat == Repeat::DataFolder && !value.isEmpty())
            value = AbsoluteDataDir(value, workingDir);
        if (repeat == Repeat::AbsolutePath && !value.isEmpty())
            value = QDir::cleanPath(QDir(workingDir).absoluteFilePath(value));
        if (repeat == Repeat::WithoutPassword)
            value = net::ProxyTextWithoutPassword(value);
        if (inlineValue)
            out << QLatin1String("--") + name + u'=' + value;
        else if (takesNext)
            out << argument << value;
        else
            out << argument;
    }
    return out;
}

} // namespace kevrola
