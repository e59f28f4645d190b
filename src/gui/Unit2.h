#pragma once

#include "core/StringList.h"
#include "gui/HistoryFeed.h"

#include <QByteArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

namespace kevrola {

// The statistics window: the committed users and games and the history.
// It keeps no roster of its own and reads the main form's state at each refresh.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 257;
    static constexpr int ClientHeight = 301;
    static constexpr int DesignLeft = 108;
    static constexpr int DesignTop = 90;

    // Starts loading "log.txt" as it is now into the History tab.
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Label1;
    QTimer* Timer1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QPlainTextEdit* Memo1; // History
    QPlainTextEdit* Memo2; // Users
    QPlainTextEdit* Memo3; // Games
    // Lines on their way to the History tab: the log first, then the polls'.
    HistoryFeed* PendingLines;

    // Refreshes the summary now and the Users and Games tabs at the next tick
    // of Timer1; while visible, also gives the tray icon its normal picture.
    // Runs when the window appears and after every periodic poll.
    void FormShow();
    void Timer1Timer();
    // One completed poll's history lines, shown after everything before them.
    void AppendHistory(const StringList& lines);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AppendHistoryBatch(const QByteArray& text, qsizetype lines);

    QTextCursor historyEnd_;
};

extern TForm2* Form2;

} // namespace kevrola
