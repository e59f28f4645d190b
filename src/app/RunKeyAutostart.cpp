/*
 * Keeps one named value in a QSettings that stands for the Run key. Write stores the command
 * joined into a Windows command line and Remove deletes the value. Both sync at once and return
 * "key\name" as the entry's place, or none with a message.
 */
#include "app/RunKeyAutostart.h"

#include "app/CommandQuoting.h"

#include <QCoreApplication>

namespace kevrola {

std::unique_ptr<QSettings> RunKeyAutostart::NativeRunKey() {
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat);
}

std::optional<QString> RunKeyAutostart::Write(const QStringList& command, QString* error) {
    // Windows' own separators, whichever system this runs on: the line is for Windows.
    QStringList native = command;
    // Only the program's path gets backslashes; arguments are left as given.
    if (!native.isEmpty())
        native.first().replace(u'/', u'\\');
    runKey_->setValue(valueName_, WindowsCommandLine(native));
    return Synced(error);
}

std::optional<QString> RunKeyAutostart::Remove(QString* error) {
    runKey_->remove(valueName_);
    return Synced(error);
}

std::optional<QString> RunKeyAutostart::Synced(QString* error) {
    // Status is checked after sync, since a write failure shows only once the change is flushed.
    runKey_->sync();
    const QString place = runKey_->fileName() + u'\\' + valueName_;
    if (runKey_->status() == QSettings::NoError)
        return place;
    if (error)
        *error = QCoreApplication::translate("kevrola::RunKeyAutostart",
                                             "Cannot write the autostart entry %1")
                     .arg(place);
    return std::nullopt;
}

} // namespace kevrola
