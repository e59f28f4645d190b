#pragma once

#include "app/Autostart.h"

namespace kevrola {

// The desktop entry in the XDG autostart folder that desktops run at log-in.
class XdgAutostart : public AutostartPlace {
public:
    explicit XdgAutostart(QString path) : path_(std::move(path)) {}

    // $XDG_CONFIG_HOME/autostart/kevrola.desktop, by default under ~/.config.
    static QString DefaultPath();

    std::optional<QString> Write(const QStringList& command, QString* error) override;
    std::optional<QString> Remove(QString* error) override;

private:
    QString path_;
};

} // namespace kevrola
