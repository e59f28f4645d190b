/*
 * Swaps the memo's source for a filtered view of it while text is typed, and puts the original
 * back on Esc or a cleared edit. The first text saves where the memo stood, its top line or
 * following the end, and builds a FilteredLines over the current source; later text only changes
 * its needle. A line picked among results is mapped back to its source line, so ShowAll() lands
 * there instead of the saved place. The status label follows the filter's progress signal.
 */
#include "gui/memo/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace kevrola {

FindBar::FindBar(MemoView* memo, QWidget* page) : QWidget(page), memo_(memo) {
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(tr("Find"));
    edit_->setClearButtonEnabled(true);
    status_ = new QLabel(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(edit_, 1);
    row->addWidget(status_);
    hide();
    connect(edit_, &QLineEdit::textChanged, this, &FindBar::TextChanged);
    edit_->installEventFilter(this);
    memo_->installEventFilter(this);
    connect(memo_, &MemoView::linePicked, this, [this](qsizetype line) {
        // Only a pick made while the filter is shown counts; its number is a result line and is
        // turned into the line of the full source.
        if (filter_ && memo_->Source() == filter_)
            picked_ = filter_->SourceLine(line);
    });
}

void FindBar::Place(bool open) {
    QWidget* page = parentWidget();
    const int height = open ? sizeHint().height() : 0;
    // The memo gives the bar's height up at the bottom of the page; with the bar shut it takes the
    // whole page again.
    memo_->setGeometry(0, 0, page->width(), page->height() - height);
    if (open)
        setGeometry(0, page->height() - height, page->width(), height);
}

void FindBar::Open() {
    if (!IsOpen()) {
        Place(true);
        show();
    }
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void FindBar::Close() {
    if (!IsOpen())
        return;
    ShowAll();
    {
        // Clearing would otherwise fire TextChanged again after ShowAll() has already restored the
        // memo.
        const QSignalBlocker quiet(edit_);
        edit_->clear();
    }
    hide();
    Place(false);
    memo_->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsOpen() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == edit_ || watched == memo_)) {
        Close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::TextChanged(const QString& text) {
    if (text.isEmpty()) {
        ShowAll();
        UpdateStatus();
        return;
    }
    // A new filter is built when there is none or the memo has since been given another source.
    if (!filter_ || memo_->Source() != filter_) {
        // Where to come back to.
        all_ = memo_->Source();
        returnLine_ = memo_->TopLine();
        returnToEnd_ = memo_->IsFollowing();
        picked_ = -1;
        delete filter_;
        filter_ = new FilteredLines(all_, this);
        connect(filter_, &FilteredLines::progress, this, &FindBar::UpdateStatus);
        filter_->SetNeedle(text, memo_->FollowsEnd());
        memo_->SetSource(filter_);
    } else {
        // Typing on: the search so far is dropped, and so is the pick.
        picked_ = -1;
        filter_->SetNeedle(text, memo_->FollowsEnd());
    }
    UpdateStatus();
}

void FindBar::ShowAll() {
    if (!filter_ || memo_->Source() != filter_)
        return;
    memo_->SetSource(all_);
    if (picked_ >= 0) {
        memo_->ScrollToLine(picked_);
        memo_->Select({picked_, 0}, {picked_, 0});
    } else if (returnToEnd_)
        memo_->ScrollToEnd();
    else
        memo_->ScrollToLine(returnLine_);
    delete filter_;
    filter_ = nullptr;
}

void FindBar::UpdateStatus() {
    if (!filter_ || edit_->text().isEmpty()) {
        status_->clear();
        return;
    }
    const qsizetype count = filter_->Count();
    QString text;
    if (count == 0 && !filter_->Searching())
        text = tr("No line contains it");
    else
        text = count == 1 ? tr("1 line") : tr("%1 lines").arg(count);
    if (filter_->Searching())
        text = tr("Searching… %1").arg(text);
    status_->setText(text);
}

} // namespace kevrola
