#pragma once

#include "gui/lines/FilteredLines.h"
#include "gui/memo/MemoView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace kevrola {

// Ctrl+F in a tab: a one-line filter under the tab's memo. While it holds
// text the memo shows only the lines that contain it; Esc, or clearing the
// text, brings all lines back at the line the user was on: the one picked
// among the results, else the one the memo showed before.
class FindBar : public QWidget {
    Q_OBJECT
public:
    // Lives on `page` under `memo`, which fills the page while the bar is shut.
    FindBar(MemoView* memo, QWidget* page);

    void Open();
    void Close();
    bool IsOpen() const { return isVisibleTo(parentWidget()); }
    QLineEdit* Edit() const { return edit_; }
    // "12 lines", "Searching… 12 lines", "No line contains it".
    QString Status() const { return status_->text(); }
    FilteredLines* Filter() const { return filter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextChanged(const QString& text);
    void ShowAll();
    void UpdateStatus();
    void Place(bool open);

    MemoView* memo_;
    QLineEdit* edit_;
    QLabel* status_;
    QPointer<LineSource> all_;
    FilteredLines* filter_ = nullptr;
    qsizetype returnLine_ = 0;
    bool returnToEnd_ = false;
    qsizetype picked_ = -1;
};

} // namespace kevrola
