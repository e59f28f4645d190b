/*
 * Presents the names of a roster table, held by pointer, as memo lines, decoding each from the
 * local encoding only when its text is asked for. Show() and Clear() swap table and count and
 * signal a reset; the bold test is kept apart and only signals a restyle.
 */
#include "gui/lines/RosterLines.h"

#include "monitor/LocalText.h"

#include <algorithm>
#include <utility>

namespace kevrola {

RosterLines::RosterLines(QObject* parent) : LineSource(parent) {}

void RosterLines::Clear() {
    table_ = nullptr;
    count_ = 0;
    emit reset();
}

void RosterLines::Show(const NameTable* table, int count) {
    table_ = table;
    count_ = table ? std::max(count, 0) : 0;
    emit reset();
}

void RosterLines::SetBoldNames(std::function<bool(std::string_view)> isBold) {
    isBold_ = std::move(isBold);
    emit restyled();
}

void RosterLines::BoldNamesChanged() {
    emit restyled();
}

std::optional<std::string_view> RosterLines::NameAt(qsizetype line) const {
    if (!table_ || line < 0 || line >= Count())
        return std::nullopt;
    return (*table_)[static_cast<std::size_t>(line)];
}

qsizetype RosterLines::Count() const {
    if (!table_)
        return count_;
    // A table that shrank cuts the count: 5 taken over a table now holding 3 gives 3.
    return std::min(count_, static_cast<qsizetype>(table_->size()));
}

QString RosterLines::LineText(qsizetype line) const {
    const auto name = NameAt(line);
    return name ? LocalText(*name) : QString();
}

bool RosterLines::IsBold(qsizetype line) const {
    const auto name = NameAt(line);
    return isBold_ && name && isBold_(*name);
}

} // namespace kevrola
