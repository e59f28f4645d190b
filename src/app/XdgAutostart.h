#pragma once

#include "app/Autostart.h"

namespace kevrola {

// The desktop entry in the XDG autostart folder that desktops run at log-in.
class XdgAutostart : public AutostartPlace {
public:
    // `name` is what a desktop's list of log-in programs calls the entry.
    explicit XdgAutostart(QString path, QString name = QStringLiteral("Kevrola"))
        : path_(std::move(path)), name_(std::move(name)) {}

    // $XDG_CONFIG_HOME/autostart/kevrola.desktop, by default under ~/.config; a profile's
    // kevrola-NAME.desktop beside it.
    static QString DefaultPath(const QString& profile = QString());

    std::optional<QString> Write(const QStringList& command, QString* error) override;
    std::optional<QString> Remove(QString* error) override;

private:
    QString path_;
    QString name_;
};

} // namespace kevrola
