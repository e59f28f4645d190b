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

} // namespace

std::optional<SettingsFile> ReadSettings(const QString& path, QString* error) {
    auto fail = [error](const QString& why) { return Fail<SettingsFile>(error, why); };
    SettingsFile file{path, {}};
    const QFileInfo info(path);
    if (!info.exists())
        return file;
    // A folder or a pipe in its place would fail or hang the read.
    if (!info.isFile())
        return fail(SettingsText::tr("Cannot read the settings file %1: it is not a file")
                        .arg(Shown(path)));
    if (!info.isReadable())
        return fail(SettingsText::tr("Cannot read the settings file %1: permission denied")
                        .arg(Shown(path)));
    // A handful of short values: anything larger is no settings file, and
    // reading it whole would take its size many times over in memory.
    if (info.size() > MaxSettingsBytes)
        return fail(SettingsText::tr("The settings file %1 is larger than %2 bytes and is not read")
                        .arg(Shown(path))
                        .arg(MaxSettingsBytes));
    const QSettings settings(path, QSettings::IniFormat);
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
    return file;
}

bool WriteSettings(const QString& path, const SettingValues& values, QString* error) {
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = SettingsText::tr("Cannot write the settings file %1").arg(Shown(path));
    return false;
}

} // namespace kevrola
