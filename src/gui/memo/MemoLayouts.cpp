#include "gui/memo/MemoLayouts.h"

#include <QTextOption>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <utility>

namespace kevrola {

int ShownLength(QStringView text) {
    if (text.size() <= MemoLayouts::MaxShownChars)
        return int(text.size());
    int shown = MemoLayouts::MaxShownChars;
    if (text.at(shown - 1).isHighSurrogate())
        --shown;
    return shown;
}

MemoLayouts::MemoLayouts(const QWidget* styleFrom, std::function<int()> wrapWidth)
    : styleFrom_(styleFrom), wrapWidth_(std::move(wrapWidth)) {}

void MemoLayouts::SetSource(LineSource* source) {
    source_ = source;
    laidOut_.clear();
}

qsizetype MemoLayouts::LineCount() const {
    return source_ ? source_->Count() : 1;
}

bool MemoLayouts::Rewrap() {
    const int width = wrapWidth_();
    if (width == width_)
        return false;
    width_ = width;
    laidOut_.clear();
    return true;
}

void MemoLayouts::Clear() {
    laidOut_.clear();
}

void MemoLayouts::ShiftDown(qsizetype count) {
    std::unordered_map<qsizetype, std::unique_ptr<LaidOutLine>> moved;
    moved.reserve(laidOut_.size());
    for (auto& entry : laidOut_)
        moved.emplace(entry.first + count, std::move(entry.second));
    laidOut_.swap(moved);
}

LaidOutLine& MemoLayouts::At(qsizetype line) {
    const auto found = laidOut_.find(line);
    if (found != laidOut_.end())
        return *found->second;
    if (width_ < 0)
        width_ = wrapWidth_();

    auto laid = std::make_unique<LaidOutLine>();
    const QString text = source_ ? source_->Text(line) : QString();
    laid->length = int(std::min<qsizetype>(text.size(), INT_MAX));
    laid->shown = ShownLength(text);
    QFont font = styleFrom_->font();
    if (source_ && source_->IsBold(line))
        font.setBold(true);
    QTextLayout& layout = laid->layout;
    if (laid->shown < text.size()) {
        const QString note = tr(" … (%1 more characters; a copy takes the whole line)")
                                 .arg(text.size() - laid->shown);
        layout.setText(text.left(laid->shown) + note);
        QTextLayout::FormatRange range;
        range.start = laid->shown;
        range.length = int(note.size());
        range.format.setFontItalic(true);
        range.format.setForeground(styleFrom_->palette().brush(QPalette::PlaceholderText));
        layout.setFormats({range});
    } else {
        layout.setText(text);
    }
    layout.setFont(font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width_);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout.endLayout();
    laid->height = y;
    return *laidOut_.emplace(line, std::move(laid)).first->second;
}

void MemoLayouts::Evict(qsizetype top, qsizetype visibleRows, qsizetype lastScreenTop) {
    // Near the screen is two screens above the top and three below it (the
    // screen itself and two more), so paging a screen either way, or a wheel's
    // scroll, finds its lines laid out. From lastScreenTop on is the last
    // screenful, which the scroll range and following the end lay out at every
    // change: dropping it would lay it out again at the next line that comes.
    // Nothing goes while no more than four screens and 64 lines are held, so a
    // short memo keeps all of its layouts and pays for no sweep, and a long one
    // sweeps only once it holds more than it keeps near the screen.
    if (qsizetype(laidOut_.size()) <= 4 * visibleRows + 64)
        return;
    const qsizetype low = top - 2 * visibleRows;
    const qsizetype high = top + 3 * visibleRows;
    for (auto it = laidOut_.begin(); it != laidOut_.end();) {
        const qsizetype line = it->first;
        if ((line < low || line > high) && line < lastScreenTop)
            it = laidOut_.erase(it);
        else
            ++it;
    }
}

} // namespace kevrola
