#include "app/Autostart.h"

#include "app/RunKeyAutostart.h"
#include "app/XdgAutostart.h"
#include "monitor/AppFolder.h"
#include "net/ProxyChoice.h"

#include <QDir>

namespace kevrola {

std::unique_ptr<AutostartPlace> NativeAutostartPlace() {
#if defined(Q_OS_WIN)
    return std::make_unique<RunKeyAutostart>(RunKeyAutostart::NativeRunKey());
#else
    return std::make_unique<XdgAutostart>(XdgAutostart::DefaultPath());
#endif
}

QStringList AutostartArguments(const QStringList& arguments, const QStringList& valueOptions,
                               const QString& workingDir) {
    const QString autostart = QStringLiteral("autostart");
    // The entry repeats the options, so saving them again at every log-in would only
    // undo a later --save-settings of other values.
    const QString saveSettings = QStringLiteral("save-settings");
    const QString dataDir = QStringLiteral("data-dir");
    const QString caFile = QStringLiteral("ca-file");
    const QString proxy = QStringLiteral("proxy");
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
        const bool inlineValue = !name.isEmpty() && argument.contains(u'=');
        const bool takesNext =
            !inlineValue && valueOptions.contains(name) && i + 1 < arguments.size();
        QString value = inlineValue ? argument.section(u'=', 1)
                        : takesNext ? arguments.at(++i)
                                    : QString();
        if (name == autostart || name == saveSettings)
            continue;
        if (name == dataDir && !value.isEmpty())
            value = AbsoluteDataDir(value, workingDir);
        // The entry starts the program from another working folder.
        if (name == caFile && !value.isEmpty())
            value = QDir::cleanPath(QDir(workingDir).absoluteFilePath(value));
        // The entry is a file others may read: a proxy's password stays out of it.
        if (name == proxy)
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
