#pragma once

#include "gui/MessageBoxes.h"
#include "gui/SummaryLine.h"
#include "gui/activity/ActivityWindow.h"
#include "gui/tray/HistoryWarnings.h"
#include "gui/tray/ServersMenu.h"
#include "gui/tray/TrayIconLook.h"
#include "gui/tray/TrayWatch.h"
#include "monitor/Backend.h"

#include <QAction>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

namespace kevrola {

class TForm2;

// What the program does that a test must watch instead of suffer.
struct DesktopSeams {
    // Ends the program with the code; QCoreApplication::exit by default.
    std::function<void(int code)> exit;
    // ShowMessageBox by default.
    MessagePresenter message;
    // Whether a tray is there to show the icon in; SystemTrayAvailable by default.
    TrayWatch::Probe trayAvailable;
    // How long after start-up a missing tray is taken for none, and how often
    // the program looks for one until it has seen one.
    std::chrono::milliseconds trayGrace{3000};
    std::chrono::milliseconds trayRecheck{1000};
    // A notification by the tray icon (a balloon, or the desktop's notification
    // service): QSystemTrayIcon::showMessage by default.
    std::function<void(const QString& title, const QString& text)> showNotification;
    // Starts the program for another profile (the "Servers" menu): detached, without a shell,
    // by default.
    ServersMenu::Starter startProgram;
};

// The main form: never shown, it holds the poll cycle and with it the roster
// state (through the back end both front ends share), owns the tray icon and
// its menu, and decides how the program ends. Where no tray turns up after a
// grace period, the statistics window is the program's face instead, and
// closing it ends the program, until a tray comes.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // What UpdateTrayIcon does to the icon, by the numbers its callers pass.
    enum TrayAction : int { Add = 0, Change = 1, Remove = 2 };

    // Starts the poll cycle with its server check; the statistics window comes
    // once that check has passed.
    explicit TForm1(const MonitorConfig& config, DesktopSeams seams = {});
    ~TForm1() override;

    // What the console runs too: the poll cycle, the messages, the records, the
    // channel to later launches. Monitor1 is its poll cycle.
    Backend* Backend1;
    Monitor* Monitor1;
    // The pictures by TrayPicture, as the icon's look draws them.
    QList<QIcon> ImageList1;
    QMenu* PopupMenu1;
    QAction* Open;
    QAction* Hide;
    // "Activity", after the design's "Скрыть": the Activity window.
    QAction* ActivityItem;
    QAction* N1;
    QAction* Close;
    // Null until the first initial poll completes and a tray is there.
    QSystemTrayIcon* TrayIcon = nullptr;

    // The menu's "Servers", in the menu while it has profiles to list.
    ServersMenu* Servers() const { return servers_; }
    // A warning that holds nothing up, in a box of its own and on stderr.
    void Warn(const QString& message);

    void UpdateTrayIcon(int users, int games, int imageIndex, int action);
    // UpdateTrayIcon with the monitor's committed counts, which is what every
    // caller but the removal passes.
    void RefreshTrayIcon(int imageIndex, int action);
    // UpdateTrayIcon(0, 0, NormalPicture, Remove): how every ending takes the
    // icon away.
    void RemoveTrayIcon();
    void TrayMessage(QSystemTrayIcon::ActivationReason reason);
    void OpenClick();
    void HideClick();
    void CloseClick();
    // "Mute for 1 hour", or while muted, "Unmute (until 15:42)".
    void MuteClick();
    // The Activity window, made the first time and raised.
    void ActivityClick();
    // Null until it is first opened.
    ActivityWindow* Activity() const { return activityWindow_.get(); }
    // `reason` is what the check met, shown below the design's words.
    void ServerNotFound(const QString& reason = QString());
    // The session ends (logout, SIGTERM): the icon goes, exit code 0.
    void EndSession();
    // No tray: the statistics window stands in for the icon.
    bool WindowIsFace() const { return windowIsFace_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The one rule for the icon's picture: the normal picture whenever the
    // window is on screen, the news picture when a poll changed something
    // while it was not; otherwise the picture stays.
    void UpdatePicture(bool windowShows, bool pollChanged);
    void WindowRefreshed(bool visible);
    void ShowRequested();
    void StartupFinished();
    void InitialPollCompleted();
    void PeriodicPollCompleted(bool changed);
    void PollFailed(const QString& message);
    void NoteHistoryLogWorks();
    void ShowIcon();
    void TrayAvailable();
    void TrayMissing();
    void SayNoTray();
    // Nothing more is said, the icon goes, the program ends with `code`.
    void EndProgram(int code);
    void ServerUnreachable(const QDateTime& since, const QString& reason);
    void ServerBack();
    // The window's summary line, by the rule of SummaryText.
    void ShowSummary();
    void ShowMuteState();
    void PicturesChanged();

    DesktopSeams seams_;
    DataFolder folder_;
    // Empty for the program without a profile, which shows itself as the design has it.
    QString profile_;
    // The caption of the program's boxes and messages: ApplicationTitle(profile_).
    QString title_;
    TrayWatch* trayWatch_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<ActivityWindow> activityWindow_;
    HistoryWarnings historyWarnings_;
    // Added by the initial poll (or, with keepRunning, by a server that cannot
    // be reached) and not removed since, shown or still waiting
    // for a tray with what it will show then.
    bool iconAdded_ = false;
    QIcon iconPicture_;
    QString iconTip_;
    bool windowIsFace_ = false;
    // "Выход", a server that is gone, or the session's end: nothing more is said.
    bool ending_ = false;
    // Before the separator, so the design's items keep their order.
    QAction* mute_;
    ServersMenu* servers_;
    TrayIconLook* look_;
    // Whether the periodic poll whose refresh of the window is under way changed something.
    bool pollChanged_ = false;
    // What the icon showed last, to draw it again when the desktop's colours change.
    int shownPicture_ = 0;
    int shownUsers_ = 0;
    int shownGames_ = 0;
    // Offline with keepRunning, from a failed server check to one that passes.
    SummaryLine summary_;
};

extern TForm1* Form1;

} // namespace kevrola
