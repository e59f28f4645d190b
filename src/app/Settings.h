#pragma once

#include "app/Options.h"
#include "core/DataFiles.h"
#include "monitor/DataFolder.h"

#include <QString>
#include <optional>

namespace kevrola {

// Larger than this, the settings file is taken for something else and not read.
inline constexpr qint64 MaxSettingsBytes = 64 * 1024;

// Reads the data folder's settings file (QSettings' ini format, the keys in its [General]
// section), in the held folder. A missing file holds nothing. None, with the reason in `error`
// when it is given, when it cannot be read, a value cannot be taken as text, or it holds the
// proxy's password and others may read it.
std::optional<SettingsFile> ReadSettings(const DataFolder& folder, QString* error = nullptr);
// The same for the file at `path`, in a folder of its own.
std::optional<SettingsFile> ReadSettings(const QString& path, QString* error = nullptr);

// Writes the values into the settings file, keeping its other keys; a file it makes is the
// user's alone. False, with the reason in `error` when it is given, when the file cannot be
// written.
bool WriteSettings(const DataFolder& folder, const SettingValues& values, QString* error = nullptr);
bool WriteSettings(const QString& path, const SettingValues& values, QString* error = nullptr);

} // namespace kevrola
