#include "gui/activity/ActivityPlace.h"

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

ActivityPlace ActivityPlace::Read(const QString& settingsFile) {
    ActivityPlace place;
    const QFileInfo info(settingsFile);
    // A folder or a pipe in its place would fail or hang the read.
    if (settingsFile.isEmpty() || !info.isFile() || info.size() > MaxFileBytes)
        return place;
    const QSettings settings(settingsFile, QSettings::IniFormat);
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
    const QFileInfo info(settingsFile);
    if (settingsFile.isEmpty() || (info.exists() && !info.isFile()) || info.size() > MaxFileBytes)
        return false;
    QSettings settings(settingsFile, QSettings::IniFormat);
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
