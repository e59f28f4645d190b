#pragma once

#include "gui/MessageBoxes.h"
#include "monitor/Monitor.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>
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
};

// "Users:12 Games:3": the tray's tooltip and the statistics window's summary.
QString CountsText(int users, int games);

// The main form: never shown, it holds the poll cycle and with it the roster
// state, owns the tray icon and its menu, and decides how the program ends.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // What UpdateTrayIcon does to the icon, by the numbers its callers pass.
    enum TrayAction : int { Add = 0, Change = 1, Remove = 2 };

    // Starts the poll cycle with its server check; the statistics window comes
    // once that check has passed.
    explicit TForm1(const MonitorConfig& config, DesktopSeams seams = {});
    ~TForm1() override;

    Monitor* Monitor1;
    QList<QPixmap> ImageList1;
    QMenu* PopupMenu1;
    QAction* Open;
    QAction* Hide;
    QAction* N1;
    QAction* Close;
    // Null until the first initial poll completes.
    QSystemTrayIcon* TrayIcon = nullptr;

    void UpdateTrayIcon(int users, int games, int imageIndex, int action);
    void TrayMessage(QSystemTrayIcon::ActivationReason reason);
    void OpenClick();
    void HideClick();
    void CloseClick();
    void ServerNotFound();
    // The session ends (logout, SIGTERM): the icon goes, exit code 0.
    void EndSession();

private:
    void StartupFinished();
    void InitialPollCompleted();
    void PeriodicPollCompleted(bool changed);
    void PollFailed(const QString& message);
    void HistoryWriteFailed(const QString& message);
    void NoteHistoryLogWorks();

    DesktopSeams seams_;
    std::unique_ptr<TForm2> form2_;
    bool historyWarningShown_ = false;
};

extern TForm1* Form1;

} // namespace kevrola
