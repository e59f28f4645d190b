#include "core/StatusStream.h"

#include "core/Errors.h"
#include "core/StatusParser.h"

#include <algorithm>
#include <utility>

namespace kevrola {

namespace {

// Room for names of a file of that many bytes, taken before the first name: what is not
// filled is never touched, so it costs address space, not memory. Status files run 20 bytes a
// line or so; a file of shorter lines grows the table as it comes.
constexpr std::uint64_t BytesPerLineGuess = 16;

} // namespace

StatusStream::Section::Section(const NameTable& committed, std::size_t expectedNames,
                               std::size_t expectedBytes, NameTable room)
    : committed_(committed), committedBytes_(committed_.BytesData()),
      committedEnds_(committed_.EndsData()), committedSize_(committed_.size()),
      names_(std::move(room)), expectedNames_(expectedNames), expectedBytes_(expectedBytes) {
    // Emptied, keeping its room where no other table shares it.
    names_.clear();
}

void StatusStream::Section::Diverge() {
    own_ = true;
    // A roster changes a little from poll to poll: the committed table's size is the best
    // guess of this one's.
    names_.reserve(std::max(expectedNames_, committedSize_ + committedSize_ / 16),
                   std::max(expectedBytes_, committed_.Bytes() + committed_.Bytes() / 16));
    names_.AppendFirst(committed_, matched_);
}

void StatusStream::Section::Append(Section& other) {
    if (!own_)
        Diverge();
    const NameTable more = other.Take();
    names_.AppendFirst(more, more.size());
}

bool StatusStream::Section::Same() const {
    return own_ ? names_ == committed_ : matched_ == committedSize_;
}

NameTable StatusStream::Section::Take() {
    // The committed table itself, shared, when its names came again: the poll then holds no
    // second copy of them.
    if (Same())
        return committed_;
    if (!own_)
        Diverge();
    return std::move(names_);
}

StatusStream::StatusStream(NameTable games, NameTable users, std::uint64_t expectedBytes,
                           NameTable spare)
    : committedGames_(std::move(games)), committedUsers_(std::move(users)),
      expectedBytes_(expectedBytes), spare_(std::move(spare)) {}

void StatusStream::Header(bool users) {
    // Sections are made at their header, not before: a file of no header takes nothing.
    if (!users) {
        nextGames_ = Section(committedGames_, 0, 0);
        gamesOpen_ = true;
        return;
    }
    if (gamesOpen_) {
        games_ = std::move(nextGames_);
        nextGames_ = Section();
        gamesOpen_ = false;
        gamesFound_ = true;
    } else if (gamesFound_ && usersFound_) {
        // The games above the last "[GAMES]" run on to this "[USERS]", through the one before.
        games_.Append(users_);
    }
    const auto names = static_cast<std::size_t>(expectedBytes_ / BytesPerLineGuess);
    users_ = Section(committedUsers_, names, static_cast<std::size_t>(expectedBytes_),
                     std::move(spare_));
    usersFound_ = true;
}

void StatusStream::Line(std::string_view line) {
    if (line.size() == 7 && line[0] == '[') {
        if (line == "[USERS]") {
            Header(true);
            return;
        }
        if (line == "[GAMES]") {
            Header(false);
            return;
        }
    }
    if (!usersFound_ && !gamesOpen_)
        return;
    const auto name = ExtractName(line);
    if (!name)
        return;
    if (usersFound_)
        users_.Add(*name);
    if (gamesOpen_)
        nextGames_.Add(*name);
}

void StatusStream::Feed(const char* data, std::size_t size) {
    if (finished_ || splitter_.Ended())
        return;
    const std::uint64_t base = splitter_.Consumed();
    splitter_.Feed(data, size, [&](std::uint64_t start, std::size_t length) {
        if (start >= base) {
            Line(std::string_view(data + (start - base), length));
            return;
        }
        // Begun in an earlier slice.
        carry_.append(data, static_cast<std::size_t>(start + length - base));
        Line(carry_);
        carry_.clear();
    });
    // What is left of the slice after its last line belongs to the next line; after a NUL,
    // nothing does.
    const std::uint64_t rest = splitter_.LineStart();
    const std::uint64_t end = splitter_.Consumed();
    if (rest < end) {
        const std::uint64_t from = rest > base ? rest - base : 0;
        carry_.append(data + from, static_cast<std::size_t>(end - base - from));
    }
}

void StatusStream::Finish() {
    if (finished_)
        return;
    finished_ = true;
    splitter_.Finish([&](std::uint64_t, std::size_t) { Line(carry_); });
    carry_ = std::string();
}

bool StatusStream::Unchanged() const {
    return usersFound_ && gamesFound_ && users_.Same() && games_.Same();
}

NameTable StatusStream::TakeSpare() {
    return usersFound_ ? users_.TakeRoom() : std::move(spare_);
}

void StatusStream::Deliver(RosterState& state) {
    if (!usersFound_)
        throw EListError(-1);
    state.FetchedUsers = users_.Take();
    state.FetchedUserCount = static_cast<int>(state.FetchedUsers.size());
    if (!gamesFound_)
        throw EListError(-1);
    state.FetchedGames = games_.Take();
    state.FetchedGameCount = static_cast<int>(state.FetchedGames.size());
}

} // namespace kevrola
