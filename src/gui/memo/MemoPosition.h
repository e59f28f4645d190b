#pragma once

#include <QtGlobal>

namespace kevrola {

// A place in a memo's text: a line and a character of it as drawn.
struct MemoPosition {
    qsizetype line = 0;
    int column = 0;
    bool operator==(const MemoPosition& o) const { return line == o.line && column == o.column; }
    bool operator!=(const MemoPosition& o) const { return !(*this == o); }
    bool operator<(const MemoPosition& o) const {
        return line < o.line || (line == o.line && column < o.column);
    }
};

} // namespace kevrola
