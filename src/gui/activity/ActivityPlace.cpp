#include "gui/activity/ActivityPlace.h"

#include "monitor/DataFolder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <array>

namespace kevrola {

namespace {

const QString Group = QStringLiteral("activity-window");
const QString GeometryKey = QStringLiteral("geometry");
const QString RangeKey = QStringLiteral("range");
// As the settings' own reading: anything larger is no settings file.
constexpr qint64 MaxFileBytes = 64 * 1024;
// No screen is larger; a larger window is a damaged value.
constexpr int MaxSide = 32767;

const std::array<const char*, 4> RangeNames{"day", "week", "month", "all"};

} // namespace

std::optional<QRect> ActivityPlace::ParseGeometry(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})([+-][0-9]{1,5})([+-][0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return std::nullopt;
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), width, height);
}

QString ActivityPlace::GeometryText(const QRect& geometry) {
    const auto signedNumber = [](int n) {
        return (n < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(qAbs(n));
    };
    return QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height()) +
           signedNumber(geometry.left()) + signedNumber(geometry.top());
}

std::optional<ActivityPanel::Range> ActivityPlace::ParseRange(const QString& text) {
    for (std::size_t i = 0; i < RangeNames.size(); ++i)
        if (text == QLatin1String(RangeNames[i]))
            return ActivityPanel::Range(i);
    return std::nullopt;
}

QString ActivityPlace::RangeText(ActivityPanel::Range range) {
    const auto i = std::size_t(range);
    return i < RangeNames.size() ? QLatin1String(RangeNames[i]) : QString();
}

namespace {

// The settings file in its folder, held as the monitor holds it.
struct SettingsPlace {
    explicit SettingsPlace(const QString& settingsFile)
        : folder(QFileInfo(settingsFile).absolutePath()),
          name(QFileInfo(settingsFile).fileName().toUtf8()) {}

    // Whether the file is a regular one of no great size, or none: a folder or a pipe in its
    // place would fail or hang the window, a link lead elsewhere.
    bool Usable(bool missingIsUsable) const {
        QByteArray bytes;
        QString why;
        const HeldFolder::ReadResult read =
            folder.ReadAll(name.constData(), MaxFileBytes, &bytes, &why);
        return read == HeldFolder::ReadResult::Read ||
               (missingIsUsable && read == HeldFolder::ReadResult::Missing);
    }
    // For QSettings, which opens files by path: one through the held folder.
    HeldFolder::HandlePath Path() const { return folder.PathThroughHandle(name.constData()); }

    DataFolder folder;
    QByteArray name;
};

} // namespace

ActivityPlace ActivityPlace::Read(const QString& settingsFile) {
    ActivityPlace place;
    if (settingsFile.isEmpty())
        return place;
    const SettingsPlace file(settingsFile);
    if (!file.Usable(false))
        return place;
    const HeldFolder::HandlePath through = file.Path();
    const QSettings settings(QString::fromStdString(through.path), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return place;
    const QVariant geometry = settings.value(Group + u'/' + GeometryKey);
    const QVariant range = settings.value(Group + u'/' + RangeKey);
    if (geometry.typeId() == QMetaType::QString)
        place.geometry = ParseGeometry(geometry.toString());
    if (range.typeId() == QMetaType::QString)
        place.range = ParseRange(range.toString());
    return place;
}

bool ActivityPlace::Write(const QString& settingsFile, const ActivityPlace& place) {
    if (settingsFile.isEmpty())
        return false;
    const SettingsPlace file(settingsFile);
    if (!file.Usable(true))
        return false;
    // Made first, the user's alone, so that QSettings keeps its mode.
    {
        QFile made;
        if (!file.folder.Open(file.name.constData(), FileAccess::Append, made, nullptr))
            return false;
    }
    const HeldFolder::HandlePath through = file.Path();
    QSettings settings(QString::fromStdString(through.path), QSettings::IniFormat);
    settings.beginGroup(Group);
    if (place.geometry)
        settings.setValue(GeometryKey, GeometryText(*place.geometry));
    if (place.range)
        settings.setValue(RangeKey, RangeText(*place.range));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace kevrola
