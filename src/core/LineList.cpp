#include "core/LineList.h"

#include <algorithm>

namespace kevrola {

void LineList::Stamped(const Timestamp& stamp) {
    // A clock formats once a second: a poll's lines share a stamp or a few.
    if (!stamps_.empty()) {
        const Timestamp& last = stamps_.back().stamp;
        if (stamp.second >= 0
                ? stamp.second == last.second
                : last.second < 0 && last.time == stamp.time && last.date == stamp.date)
            return;
    }
    stamps_.push_back(Stamp{events_, stamp});
}

LineList::Group& LineList::GroupFor(std::string_view text) {
    if (groups_.empty() || groups_.back().text != text)
        groups_.push_back(Group{std::string(text), NameTable(), events_});
    return groups_.back();
}

void LineList::AddEvent(std::string_view text, std::string_view name, const Timestamp& stamp) {
    Stamped(stamp);
    GroupFor(text).names.push_back(name);
    ++events_;
}

void LineList::AddEvents(std::string_view text, const NameTable& names, Clock& clock) {
    if (names.empty())
        return;
    // A group of its own, so that the table is shared whole.
    groups_.push_back(Group{std::string(text), names, events_});
    const std::size_t end = events_ + names.size();
    for (; events_ < end; ++events_)
        Stamped(clock.Now());
}

NameTable LineList::NamesOf(std::string_view text) const {
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        if (it->text == text)
            return it->names;
    return NameTable();
}

const LineList::Group& LineList::GroupAt(std::size_t event) const {
    auto it = std::upper_bound(groups_.begin(), groups_.end(), event,
                               [](std::size_t e, const Group& g) { return e < g.first; });
    return *(it - 1);
}

const Timestamp& LineList::StampAt(std::size_t event) const {
    auto it = std::upper_bound(stamps_.begin(), stamps_.end(), event,
                               [](std::size_t e, const Stamp& s) { return e < s.first; });
    return (it - 1)->stamp;
}

std::string_view LineList::Line(std::size_t index, std::string& scratch) const {
    if (index < text_.Count())
        return text_[index];
    const std::size_t event = index - text_.Count();
    const Group& group = GroupAt(event);
    const Timestamp& t = StampAt(event);
    const std::string_view name = group.names[event - group.first];
    scratch.clear();
    scratch.reserve(t.date.size() + 1 + t.time.size() + group.text.size() + name.size());
    scratch.append(t.date).append("[").append(t.time).append(group.text).append(name);
    return scratch;
}

std::size_t LineList::LineBytes(std::size_t index) const {
    if (index < text_.Count())
        return text_[index].size();
    const std::size_t event = index - text_.Count();
    const Group& group = GroupAt(event);
    const Timestamp& t = StampAt(event);
    return t.date.size() + 1 + t.time.size() + group.text.size() +
           group.names[event - group.first].size();
}

std::size_t LineList::TextBytes() const {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text_.Count(); ++i)
        bytes += text_[i].size();
    std::size_t stamp = 0;
    for (const Group& group : groups_) {
        bytes += group.names.Bytes();
        const std::size_t end = group.first + group.names.size();
        for (std::size_t event = group.first; event < end;) {
            while (stamp + 1 < stamps_.size() && stamps_[stamp + 1].first <= event)
                ++stamp;
            const std::size_t runEnd =
                stamp + 1 < stamps_.size() ? std::min(end, stamps_[stamp + 1].first) : end;
            const Timestamp& t = stamps_[stamp].stamp;
            bytes += (runEnd - event) * (t.date.size() + 1 + t.time.size() + group.text.size());
            event = runEnd;
        }
    }
    return bytes;
}

std::vector<std::string> LineList::ToVector() const {
    std::vector<std::string> out;
    out.reserve(Count());
    ForEach([&out](std::string_view head, std::string_view name) {
        std::string line(head);
        line.append(name);
        out.push_back(std::move(line));
    });
    return out;
}

} // namespace kevrola
