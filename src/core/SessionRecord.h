#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kevrola {

// What "sessions.csv" says of a watched user at one poll: they came, they
// went, or from here on it is not known whether they stayed (the run ended,
// the server could not be reached, the name left the watch list).
enum class SessionMark { Joined, Left, Unknown };

struct SessionEvent {
    std::int64_t time = 0; // seconds since the epoch, UTC
    SessionMark mark = SessionMark::Joined;
};

// The first line of the file, its break included.
inline constexpr std::string_view SessionsHeader = "time,event,name\n";

// Longer names are not recorded: no roster of players has them, and a server
// that makes them up must not make every poll write kilobytes.
inline constexpr std::size_t MaxSessionNameBytes = 1024;

// "2026-12-17T04:10:11Z,joined,\"anna\"\n": the name always in double quotes,
// a quote in it doubled, so that commas and quotes in a name read back
// whole. Names hold no line breaks; the status file cannot give one.
std::string SessionLine(std::int64_t time, SessionMark mark, std::string_view name);

// A line without its break (a trailing CR is allowed). False for anything but
// the form above; a name without quotes is taken when it holds none.
// `name` gets the name, unquoted; its buffer is reused from line to line.
bool ParseSessionLine(std::string_view line, SessionEvent& event, std::string& name);

// Cuts the record's bytes into lines as they come, in slices that may end
// anywhere, and hands each event to `visit`. What is not an event (cut short,
// garbage, a line too long for any name) is skipped and counted; the header
// is neither.
class SessionRecordParser {
public:
    using Visit = std::function<void(const SessionEvent& event, std::string_view name)>;

    // A line of the longest name with every byte a quote, and then some.
    static constexpr std::size_t MaxLineBytes = 2 * MaxSessionNameBytes + 64;

    explicit SessionRecordParser(Visit visit) : visit_(std::move(visit)) {}

    void Feed(const char* bytes, std::size_t size);
    // The end of the bytes: a last line without its break was cut short.
    void Finish();
    // The reading began inside a line (the tail of a large file): the bytes
    // up to the first break are no line, and no damage either.
    void StartMidLine() {
        skipToBreak_ = true;
        headerPlace_ = false;
    }

    std::int64_t Skipped() const { return skipped_; }
    // The time of the first event read; none before one.
    std::optional<std::int64_t> FirstTime() const { return first_; }

private:
    void Line(std::string_view line);

    Visit visit_;
    std::string carry_;
    std::string name_;
    bool overlong_ = false;
    bool headerPlace_ = true;
    bool skipToBreak_ = false;
    std::int64_t skipped_ = 0;
    std::optional<std::int64_t> first_;
};

} // namespace kevrola
