#include "app/Settings.h"

#include "net/Failure.h"
#include "net/ProxyChoice.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace kevrola {

namespace {

// The catalogue's context for the settings file's texts.
struct SettingsText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::SettingsText)
};

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A folder of its own for a settings file given by its path: that file is its settings file.
DataFolder FolderOf(const QString& path) {
    return DataFolder(QFileInfo(path).absolutePath());
}

// ssh refuses a private key that others can read; a password in the settings is no less.
std::optional<QString> ReadablePassword(const DataFolder& folder, const SettingsFile& file) {
    const auto proxy = file.values.constFind(QStringLiteral("proxy"));
    if (proxy == file.values.cend())
        return std::nullopt;
    const std::optional<net::ProxySetting> setting = net::ParseProxySetting(*proxy);
    if (!setting || setting->mode != net::ProxySetting::Mode::Given ||
        setting->server.password.isEmpty())
        return std::nullopt;
    const FileTrust trust = folder.Trust(SettingsFileName);
    if (!trust.readableByOthers)
        return std::nullopt;
#if defined(Q_OS_WIN)
    return SettingsText::tr("Refusing the settings file %1: it holds the proxy's password, and "
                            "%2 may read it. Take that permission away (Properties, Security), "
                            "or give the proxy in https_proxy or http_proxy instead.")
        .arg(Shown(file.path), QString::fromStdString(trust.reader));
#else
    return SettingsText::tr("Refusing the settings file %1: it holds the proxy's password, and "
                            "other users can read it (mode %2). Take the permission away "
                            "(chmod go-r), or give the proxy in https_proxy or http_proxy "
                            "instead.")
        .arg(Shown(file.path), QStringLiteral("%1").arg(trust.mode, 4, 8, QLatin1Char('0')));
#endif
}

} // namespace

std::optional<SettingsFile> ReadSettings(const DataFolder& folder, QString* error) {
    auto fail = [error](const QString& why) { return Fail<SettingsFile>(error, why); };
    const QString path = folder.FilePath(SettingsFileName);
    SettingsFile file{path, {}};
    // A handful of short values: anything larger is no settings file, and reading it whole
    // would take its size many times over in memory. Only a regular file, never through a
    // link, and never more than the limit of it, whatever size it claims.
    QByteArray bytes;
    QString why;
    switch (folder.ReadAll(SettingsFileName, MaxSettingsBytes, &bytes, &why)) {
    case HeldFolder::ReadResult::Missing:
        return file;
    case HeldFolder::ReadResult::TooLarge:
        return fail(SettingsText::tr("The settings file %1 is larger than %2 bytes and is not read")
                        .arg(Shown(path))
                        .arg(MaxSettingsBytes));
    case HeldFolder::ReadResult::Failed:
        return fail(SettingsText::tr("Cannot read the settings file %1: %2").arg(Shown(path), why));
    case HeldFolder::ReadResult::Read:
        break;
    }
    // QSettings opens files only by path: it is given one through the held folder, whose
    // file has just been seen to be a regular one of no great size, and which no one but the
    // user and root can change.
    const HeldFolder::HandlePath through = folder.PathThroughHandle(SettingsFileName);
    const QSettings settings(QString::fromStdString(through.path), QSettings::IniFormat);
    if (settings.status() == QSettings::FormatError)
        return fail(
            SettingsText::tr("The settings file %1 is not in the ini format").arg(Shown(path)));
    if (settings.status() != QSettings::NoError)
        return fail(SettingsText::tr("Cannot read the settings file %1").arg(Shown(path)));
    for (const QString& key : SettingKeys()) {
        if (!settings.contains(key))
            continue;
        const QVariant value = settings.value(key);
        // The ini format reads an unquoted comma as a list: the text as
        // written is no longer there to take.
        if (value.typeId() == QMetaType::QStringList) {
            QString text = value.toStringList().join(QLatin1Char(','));
            // A comma in a proxy's password splits it like any other value.
            if (key == QLatin1String("proxy"))
                text = net::MaskedProxyText(text);
            return fail(
                SettingsText::tr("%1: bad value for %2: \"%3\" (a value with a comma must be in "
                                 "double quotes)")
                    .arg(Shown(path), key, net::Visible(text, net::QuotedValueChars)));
        }
        if (!value.canConvert<QString>())
            return fail(
                SettingsText::tr("%1: bad value for %2: it is not text").arg(Shown(path), key));
        file.values.insert(key, value.toString());
    }
    if (std::optional<QString> refusal = ReadablePassword(folder, file))
        return fail(*refusal);
    return file;
}

std::optional<SettingsFile> ReadSettings(const QString& path, QString* error) {
    std::optional<SettingsFile> file = ReadSettings(FolderOf(path), error);
    if (file)
        file->path = path;
    return file;
}

bool WriteSettings(const DataFolder& folder, const SettingValues& values, QString* error) {
    const QString path = folder.FilePath(SettingsFileName);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.isEmpty()
                         ? SettingsText::tr("Cannot write the settings file %1").arg(Shown(path))
                         : SettingsText::tr("Cannot write the settings file %1: %2")
                               .arg(Shown(path), why);
        return false;
    };
    // QSettings writes beside the file and renames, keeping the file's permissions: a file made
    // here first, the user's alone, is what it keeps. An existing one is opened only if it is a
    // regular file.
    {
        QFile made;
        QString why;
        if (!folder.Open(SettingsFileName, FileAccess::Append, made, &why))
            return fail(why);
    }
    const HeldFolder::HandlePath through = folder.PathThroughHandle(SettingsFileName);
    QSettings settings(QString::fromStdString(through.path), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    return fail(QString());
}

bool WriteSettings(const QString& path, const SettingValues& values, QString* error) {
    return WriteSettings(FolderOf(path), values, error);
}

} // namespace kevrola
