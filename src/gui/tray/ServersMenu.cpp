#include "gui/tray/ServersMenu.h"

#include "monitor/AppFolder.h"
#include "monitor/NotifyCommandTree.h"
#include "net/ChannelName.h"
#include "net/InstanceChannel.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>

namespace {

// A monitor answers at once; one that does not within this is stuck, and is told of.
constexpr std::chrono::milliseconds HolderTimeout{5000};

} // namespace

namespace kevrola {

ServersMenu::ServersMenu(QString profile, QMenu* trayMenu, QAction* before, Starter start)
    : QObject(trayMenu), profile_(std::move(profile)), trayMenu_(trayMenu), before_(before),
      menu_(new QMenu(tr("Servers"), trayMenu)), start_(std::move(start)) {
    menu_->setObjectName(QStringLiteral("Servers"));
    menu_->menuAction()->setObjectName(QStringLiteral("Servers"));
    if (!start_)
        start_ = [](const QString& program, const QStringList& arguments) {
            qint64 pid = 0;
            const bool started = QProcess::startDetached(program, arguments, QString(), &pid);
            // It comes back to this program as a child when the notify command has made it
            // the subreaper, and must not be stopped as what a run left behind.
            if (started)
                KeepStartedProcess(pid);
            return started;
        };
    Refresh();
}

void ServersMenu::Refresh() {
    QStringList names = ProfileNames();
    // Made on first use: its folder may be there only once this run has polled.
    if (!profile_.isEmpty() && !names.contains(profile_)) {
        names << profile_;
        names.sort();
    }
    menu_->clear();
    for (const QString& name : names) {
        // Names are letters, digits, "-" and "_": no "&" to be taken for a shortcut.
        QAction* entry = menu_->addAction(name, this, [this, name] { Choose(name); });
        entry->setCheckable(name == profile_);
        entry->setChecked(name == profile_);
    }
    QAction* action = menu_->menuAction();
    const bool shown = trayMenu_->actions().contains(action);
    if (names.isEmpty() && shown)
        trayMenu_->removeAction(action);
    else if (!names.isEmpty() && !shown)
        trayMenu_->insertAction(before_, action);
}

void ServersMenu::Choose(const QString& name) {
    if (name == profile_) {
        emit ownChosen();
        return;
    }
    // Asked without waiting: the tray and the polls go on meanwhile.
    net::AskToShowLater(
        net::InstanceChannelName(ProfileFolder(name)), HolderTimeout, this,
        [this, name](net::ShowOutcome outcome, const QString& error) {
            switch (outcome) {
            case net::ShowOutcome::Shown:
                return;
            case net::ShowOutcome::NoHolder:
                Start(name);
                return;
            case net::ShowOutcome::Console:
                emit failed(tr("The profile %1 is watched by a console monitor, which has no "
                               "window to open.")
                                .arg(name));
                return;
            case net::ShowOutcome::Failed:
                emit failed(
                    tr("The profile %1 did not open its window when asked: %2.").arg(name, error));
                return;
            }
        });
}

void ServersMenu::Start(const QString& name) {
    const QString program = QCoreApplication::applicationFilePath();
    if (!start_(program, {QStringLiteral("--profile"), name}))
        emit failed(tr("Cannot start %1 for the profile %2").arg(program, name));
}

} // namespace kevrola
