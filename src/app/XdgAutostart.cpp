/*
 * Writes and removes one XDG desktop entry at the path given to the object. Write makes the
 * entry's folder, builds the entry's lines with the name and the quoted command, and puts the text
 * in place as a whole. Remove deletes the file if it is there. Both return the path on success,
 * and pass a translated reason, which names the path in native form, to Fail on failure.
 */
#include "app/XdgAutostart.h"

#include "app/CommandQuoting.h"
#include "net/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kevrola {

QString XdgAutostart::DefaultPath(const QString& profile) {
    // An empty profile gives kevrola.desktop, and profile "work" gives kevrola-work.desktop, so
    // each profile can have its own entry.
    const QString file = profile.isEmpty() ? QStringLiteral("kevrola.desktop")
                                           : QStringLiteral("kevrola-%1.desktop").arg(profile);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/autostart/") + file;
}

std::optional<QString> XdgAutostart::Write(const QStringList& command, QString* error) {
    const QString dir = QFileInfo(path_).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops the write.
    if (!QDir().mkpath(dir))
        return Fail<QString>(error, QCoreApplication::translate("kevrola::XdgAutostart",
                                                                "Cannot create the folder %1")
                                        .arg(QDir::toNativeSeparators(dir)));
    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + name_,
        QStringLiteral("Comment=Watch a game server and log who comes and goes"),
        QStringLiteral("Comment[ru]=Следить за игровым сервером и записывать, кто пришёл и ушёл"),
        QStringLiteral("Icon=kevrola"),
        QStringLiteral("Exec=") + DesktopExecValue(command),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    // Every line ends with a break, the last one too, and the text is encoded as UTF-8 so that the
    // Russian comment survives.
    const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
    // A half-written entry would be run at the next log-in as it is.
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file, and only commit puts it at path_. Any failed step
    // leaves the old entry as it was, and errorString gives the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit())
        return Fail<QString>(error,
                             QCoreApplication::translate("kevrola::XdgAutostart",
                                                         "Cannot write the autostart entry %1: %2")
                                 .arg(QDir::toNativeSeparators(path_), file.errorString()));
    return path_;
}

std::optional<QString> XdgAutostart::Remove(QString* error) {
    QFile file(path_);
    // A file that is not there counts as removed, so turning autostart off twice is not an error.
    if (file.exists() && !file.remove())
        return Fail<QString>(error,
                             QCoreApplication::translate("kevrola::XdgAutostart",
                                                         "Cannot remove the autostart entry %1: %2")
                                 .arg(QDir::toNativeSeparators(path_), file.errorString()));
    return path_;
}

} // namespace kevrola
