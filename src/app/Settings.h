#pragma once

#include "app/Options.h"
#include "core/DataFiles.h"

#include <QString>
#include <optional>

namespace kevrola {

// Larger than this, the settings file is taken for something else and not read.
inline constexpr qint64 MaxSettingsBytes = 64 * 1024;

// Reads the settings file (QSettings' ini format, the keys in its [General]
// section). A missing file holds nothing. None, with the reason in `error`
// when it is given, when it cannot be read or a value cannot be taken as text.
std::optional<SettingsFile> ReadSettings(const QString& path, QString* error = nullptr);

// Writes the values into the settings file, keeping its other keys. False, with
// the reason in `error` when it is given, when the file cannot be written.
bool WriteSettings(const QString& path, const SettingValues& values, QString* error = nullptr);

} // namespace kevrola
