#pragma once

#include "core/Clock.h"
#include "core/NameTable.h"
#include "core/StringList.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola {

// The design's string list as the poll cycle fills it: a status file's lines, held as text,
// or a poll's history lines, each of them made when read from what it is made of: a stamp,
// an event text and a name. The names are those of a table the lines share, so a first poll's
// million lines take a share of the roster and the few stamps of their seconds, not 45 MB of
// text that would be written out once and copied twice.
//
// Text lines come first, event lines after them, in the order they were added.
class LineList {
public:
    LineList() = default;
    explicit LineList(StringList text) : text_(std::move(text)) {}

    std::size_t Count() const { return text_.Count() + events_; }
    bool Empty() const { return Count() == 0; }

    // The lines held as text.
    const StringList& Text() const { return text_; }
    StringList& Text() { return text_; }

    // One line for `name` after `text`, stamped `stamp`.
    void AddEvent(std::string_view text, std::string_view name, const Timestamp& stamp);
    // One line for each name of `names`, in order, after `text`: the table is shared, not
    // copied, and the clock is read once a line, as for lines added one by one.
    void AddEvents(std::string_view text, const NameTable& names, Clock& clock);
    // The names of the lines added last with `text`, one by one or as a table: a share.
    NameTable NamesOf(std::string_view text) const;

    // Calls line(head, name) for each line in order; the line is `head`, then `name`. A text
    // line is all head. An event line's head is its date, "[", time and event text, made once
    // for the lines that share them, so that a million lines are not each put together from
    // five pieces.
    template <typename F> void ForEach(F&& line) const;
    // The bytes of all lines, without line ends; without making a line.
    std::size_t TextBytes() const;
    // Line `index`, made into `scratch` where it is not held as text; good until either changes.
    std::string_view Line(std::size_t index, std::string& scratch) const;
    // The bytes a line takes, without a line end.
    std::size_t LineBytes(std::size_t index) const;

    std::vector<std::string> ToVector() const;

private:
    // Lines of one event text, one per name.
    struct Group {
        std::string text;
        NameTable names;
        std::size_t first = 0; // of the event lines
    };
    // The stamp of event lines from `first` on.
    struct Stamp {
        std::size_t first = 0;
        Timestamp stamp;
    };
    void Stamped(const Timestamp& stamp);
    Group& GroupFor(std::string_view text);
    // The group and stamp of event line `event`.
    const Group& GroupAt(std::size_t event) const;
    const Timestamp& StampAt(std::size_t event) const;

    StringList text_;
    std::vector<Group> groups_;
    std::vector<Stamp> stamps_;
    std::size_t events_ = 0;
};

template <typename F> void LineList::ForEach(F&& line) const {
    for (std::size_t i = 0; i < text_.Count(); ++i)
        line(text_[i], std::string_view());
    std::string head;
    std::size_t stamp = 0;
    for (const Group& group : groups_) {
        const std::size_t end = group.first + group.names.size();
        const NameView names(group.names);
        for (std::size_t event = group.first; event < end;) {
            while (stamp + 1 < stamps_.size() && stamps_[stamp + 1].first <= event)
                ++stamp;
            const std::size_t runEnd =
                stamp + 1 < stamps_.size() ? std::min(end, stamps_[stamp + 1].first) : end;
            const Timestamp& t = stamps_[stamp].stamp;
            head.assign(t.date).append("[").append(t.time).append(group.text);
            for (; event < runEnd; ++event)
                line(std::string_view(head), names[event - group.first]);
        }
    }
}

} // namespace kevrola
