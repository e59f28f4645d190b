#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace kevrola {

// The tray menu's "Servers": one entry per profile. Choosing one opens its Statistics window
// when a monitor runs it (asked over that monitor's local channel), or starts the program for it
// when none does; this program's own profile is ticked and opens its own window. Each monitor
// keeps watching its one server: the entries reach other processes, never another roster here.
class ServersMenu : public QObject {
    Q_OBJECT
public:
    // Starts `program` with `arguments`, detached and without a shell; true when it started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // Put into `trayMenu` before `before` while it has entries to show: always in a profile,
    // and in the program without one while there are profiles. `start` is
    // QProcess::startDetached when not given.
    ServersMenu(QString profile, QMenu* trayMenu, QAction* before, Starter start = {});

    QMenu* Menu() const { return menu_; }
    // Lists the profiles as they are now, and puts the submenu into the tray menu or takes it
    // out. The tray menu does this each time it opens.
    void Refresh();
    // What choosing the profile's entry does.
    void Choose(const QString& name);

signals:
    // The entry of this program's own profile: its own window is to open.
    void ownChosen();
    // Why a profile could not be opened or started, for a warning.
    void failed(const QString& message);

private:
    void Start(const QString& name);

    QString profile_;
    QMenu* trayMenu_;
    QAction* before_;
    QMenu* menu_;
    Starter start_;
};

} // namespace kevrola
