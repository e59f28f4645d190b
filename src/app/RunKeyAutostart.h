#pragma once

#include "app/Autostart.h"

#include <QSettings>

namespace kevrola {

// A value of the user's Run key, which Windows runs at log-in: "Kevrola" for the default
// program, "Kevrola eu" for the profile eu. The key comes in through QSettings, so tests can
// hand in an ini file for it.
class RunKeyAutostart : public AutostartPlace {
public:
    explicit RunKeyAutostart(std::unique_ptr<QSettings> runKey,
                             QString valueName = QLatin1String(ValueName))
        : runKey_(std::move(runKey)), valueName_(std::move(valueName)) {}

    // HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run in the
    // registry, through QSettings' native format.
    static std::unique_ptr<QSettings> NativeRunKey();

    // The default program's.
    static constexpr const char* ValueName = "Kevrola";

    std::optional<QString> Write(const QStringList& command, QString* error) override;
    std::optional<QString> Remove(QString* error) override;

private:
    std::optional<QString> Synced(QString* error);

    std::unique_ptr<QSettings> runKey_;
    QString valueName_;
};

} // namespace kevrola
