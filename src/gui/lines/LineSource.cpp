/*
 * Counts each line handed out, and clips Read's range to [0, Count()) before a source's ReadLines
 * sees it.
 */
#include "gui/lines/LineSource.h"

#include <algorithm>

namespace kevrola {

QString LineSource::Text(qsizetype line) const {
    ++reads_;
    return LineText(line);
}

void LineSource::Read(qsizetype from, qsizetype to, const Visitor& visit) const {
    // For example, Read(-5, 10) on 4 lines reads [0, 4); an empty range reads nothing.
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, Count());
    if (from >= to)
        return;
    ReadLines(from, to, [&](qsizetype line, QStringView text) {
        ++reads_;
        return visit(line, text);
    });
}

bool LineSource::IsBold(qsizetype) const {
    return false;
}

void LineSource::ReadLines(qsizetype from, qsizetype to, const Visitor& visit) const {
    for (qsizetype line = from; line < to; ++line)
        if (!visit(line, LineText(line)))
            return;
}

} // namespace kevrola
