/*
 * Writes and reads the lines of the sessions record. SessionLine builds one quoted line per event,
 * and ParseSessionLine checks one line and splits it back. SessionRecordParser cuts a byte stream,
 * arriving in slices that may end anywhere, into lines; it skips the header and counts what fails
 * to parse. A partial line waits in carry_ between Feed calls, so Finish must follow the last
 * slice for a line cut short to be counted.
 */
#include "core/SessionRecord.h"

#include "core/ActivityRecord.h"

#include <cstring>
#include <utility>

namespace kevrola {

namespace {

constexpr std::string_view JoinedWord = "joined";
constexpr std::string_view LeftWord = "left";
constexpr std::string_view UnknownWord = "unknown";

std::string_view Word(SessionMark mark) {
    switch (mark) {
    case SessionMark::Joined:
        return JoinedWord;
    case SessionMark::Left:
        return LeftWord;
    case SessionMark::Unknown:
        break;
    }
    return UnknownWord;
}

// A field is taken bare when it holds no quote at all; otherwise it must be wholly quoted, with
// inner quotes doubled.
bool Unquote(std::string_view field, std::string& name) {
    if (field.empty() || field.front() != '"') {
        if (field.find('"') != std::string_view::npos)
            return false;
        name.assign(field);
        return true;
    }
    if (field.size() < 2 || field.back() != '"')
        return false;
    field = field.substr(1, field.size() - 2);
    name.clear();
    // For the field "a""b" the inside is a""b. The quote at 1 is followed by another, so a" is
    // appended and three bytes are dropped, leaving b. The name is a"b.
    while (!field.empty()) {
        const std::size_t quote = field.find('"');
        if (quote == std::string_view::npos) {
            name.append(field);
            break;
        }
        // Inside the quotes a quote comes doubled, or the field ended early.
        if (quote + 1 >= field.size() || field[quote + 1] != '"')
            return false;
        name.append(field.substr(0, quote + 1));
        field.remove_prefix(quote + 2);
    }
    return true;
}

} // namespace

std::string SessionLine(std::int64_t time, SessionMark mark, std::string_view name) {
    std::string line = UtcIsoTime(time);
    line += ',';
    line += Word(mark);
    line += ",\"";
    for (const char c : name) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += "\"\n";
    return line;
}

bool ParseSessionLine(std::string_view line, SessionEvent& event, std::string& name) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Twenty bytes of time, the comma at 20, and at least one byte after it.
    if (line.size() < 22 || line[20] != ',')
        return false;
    const std::optional<std::int64_t> time = ParseUtcIsoTime(line.substr(0, 20));
    if (!time)
        return false;
    const std::string_view rest = line.substr(21);
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return false;
    const std::string_view word = rest.substr(0, comma);
    if (word == JoinedWord)
        event.mark = SessionMark::Joined;
    else if (word == LeftWord)
        event.mark = SessionMark::Left;
    else if (word == UnknownWord)
        event.mark = SessionMark::Unknown;
    else
        return false;
    // An empty name, even one quoted as "", is no event.
    if (!Unquote(rest.substr(comma + 1), name) || name.empty() || name.size() > MaxSessionNameBytes)
        return false;
    event.time = *time;
    return true;
}

void SessionRecordParser::Line(std::string_view line) {
    const bool headerPlace = std::exchange(headerPlace_, false);
    std::string_view bare = line;
    if (!bare.empty() && bare.back() == '\r')
        bare.remove_suffix(1);
    // Only the first line may be the header; it is compared without its break and without any CR.
    if (headerPlace && bare == SessionsHeader.substr(0, SessionsHeader.size() - 1))
        return;
    SessionEvent event;
    if (!ParseSessionLine(line, event, name_)) {
        ++skipped_;
        return;
    }
    if (!first_)
        first_ = event.time;
    visit_(event, name_);
}

void SessionRecordParser::Feed(const char* bytes, std::size_t size) {
    const char* end = bytes + size;
    while (bytes < end) {
        const char* brk =
            static_cast<const char*>(std::memchr(bytes, '\n', std::size_t(end - bytes)));
        const char* stop = brk ? brk : end;
        if (skipToBreak_) {
            if (brk)
                skipToBreak_ = false;
        } else if (!overlong_) {
            // A whole line inside the slice is handed on in place, with no copy into carry_.
            if (carry_.empty() && brk) {
                Line(std::string_view(bytes, std::size_t(stop - bytes)));
            } else {
                carry_.append(bytes, std::size_t(stop - bytes));
                // Once carry_ passes MaxLineBytes it is dropped, and the rest of the line is
                // discarded until its break.
                if (carry_.size() > MaxLineBytes) {
                    carry_.clear();
                    overlong_ = true;
                } else if (brk) {
                    Line(carry_);
                    carry_.clear();
                }
            }
        }
        // An overlong line is counted once, when its break arrives.
        if (brk && overlong_) {
            overlong_ = false;
            headerPlace_ = false;
            ++skipped_;
        }
        bytes = brk ? brk + 1 : end;
    }
}

void SessionRecordParser::Finish() {
    if (overlong_ || !carry_.empty())
        ++skipped_;
    carry_.clear();
    overlong_ = false;
    headerPlace_ = false;
}

} // namespace kevrola
