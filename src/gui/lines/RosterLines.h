#pragma once

#include "core/RosterState.h"
#include "gui/lines/LineSource.h"

#include <functional>
#include <optional>
#include <string_view>

namespace kevrola {

// The users or games of the roster state as a memo shows them: the monitor's
// own table, not a copy of it. A name is decoded from the local 8-bit
// encoding when it is drawn or copied, not when a poll lands.
class RosterLines : public LineSource {
    Q_OBJECT
public:
    // Starts as the memo's designed content: one empty line.
    explicit RosterLines(QObject* parent = nullptr);

    // Shows no line at all.
    void Clear();
    // Shows the first `count` names of `table`, which must outlive this
    // source. The count is taken now, as a memo's lines are; should the table
    // shrink before the next Show(), the lines past its end are gone.
    void Show(const NameTable* table, int count);

    // Names for which this returns true are drawn bold.
    void SetBoldNames(std::function<bool(std::string_view name)> isBold);
    // The names that function picks have changed.
    void BoldNamesChanged();
    // The name shown as `line`, as the table holds it; null where there is none.
    std::optional<std::string_view> NameAt(qsizetype line) const;

    qsizetype Count() const override;
    bool IsBold(qsizetype line) const override;

protected:
    QString LineText(qsizetype line) const override;

private:
    const NameTable* table_ = nullptr;
    qsizetype count_ = 1; // the designed empty line while there is no table
    std::function<bool(std::string_view)> isBold_;
};

} // namespace kevrola
