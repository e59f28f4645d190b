#pragma once

#include "core/RosterState.h"
#include "core/StringList.h"
#include "gui/SummaryLine.h"
#include "gui/lines/HistoryLines.h"
#include "gui/lines/RosterLines.h"
#include "gui/memo/FindBar.h"
#include "gui/memo/MemoView.h"
#include "gui/sessions/SessionsWindow.h"
#include "monitor/Presence.h"
#include "monitor/WatchFile.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kevrola {

// What the statistics window reads, handed to it by the main form that makes
// it. Everything it points at outlives the window.
struct StatisticsSources {
    // The monitor's committed roster: the Users and Games tabs read its tables
    // where they are as they draw, and the summary its counts.
    const RosterState* state = nullptr;
    // What the summary line says besides the counts while the server is away.
    const SummaryLine* summary = nullptr;
    // "log.txt", for the History tab.
    QString logFile;
    // The Users tab's watch menu and its online tooltips.
    WatchFile* watch = nullptr;
    const Presence* online = nullptr;
    // What the watch menu's sessions windows read.
    SessionsSources sessions;
    // A warning that holds nothing up, such as a watch list that cannot be saved.
    std::function<void(const QString& message)> warn;
    // The profile whose roster this is, named in the caption; empty for the program without one.
    QString profile;
};

// The statistics window: the committed users and games and the history.
// It keeps no roster of its own: its Users and Games memos read the main
// form's tables when they draw, and its History memo reads "log.txt".
class TForm2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 257;
    static constexpr int ClientHeight = 301;
    static constexpr int DesignLeft = 108;
    static constexpr int DesignTop = 90;

    // Starts indexing "log.txt" as it is now for the History tab.
    explicit TForm2(StatisticsSources sources, QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Label1;
    QTimer* Timer1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    MemoView* Memo1; // History
    MemoView* Memo2; // Users
    MemoView* Memo3; // Games
    // Everything the History tab shows: the log as its index grows, the polls'
    // lines waiting for the index to be complete (what the design keeps in its
    // PendingLines), then everything in order.
    HistoryLines* HistorySource;

    // Empties the Users and Games tabs and writes the summary now, and points
    // the tabs at the tables at the next tick of Timer1; first it tells
    // whether it is on screen (refreshed()), which decides the tray icon's
    // picture. Runs when the window appears and after every periodic poll.
    void FormShow();
    void Timer1Timer();
    // Writes the summary line from the committed counts and the summary's state.
    void ShowSummary();
    // One completed poll's history lines, shown after everything before them.
    void AppendHistory(const std::shared_ptr<const PollLines>& poll);

    RosterLines* UserLines() const { return userLines_; }
    RosterLines* GameLines() const { return gameLines_; }
    // The find bar of the tab that shows `memo`.
    FindBar* Finder(const MemoView* memo) const;
    // The tab bar's context menu: "Activity…", which asks for the Activity window.
    QMenu* TabMenu() const { return tabMenu_; }
    // The sessions window of a watched user, made or raised; null without a record.
    SessionsWindow* OpenSessions(const std::string& name);

signals:
    // FormShow has begun, with the window on screen or not.
    void refreshed(bool visible);
    // The user asked for the Activity window, from the tab bar's menu.
    void activityRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StatisticsSources sources_;
    RosterLines* userLines_;
    RosterLines* gameLines_;
    std::array<FindBar*, 3> finders_{};
    QMenu* tabMenu_;
    // One window per user, closed and deleted by the user.
    std::map<std::string, QPointer<SessionsWindow>> sessionsWindows_;
};

extern TForm2* Form2;

} // namespace kevrola
