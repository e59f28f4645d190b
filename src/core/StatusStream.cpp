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
    const auto name = ExtractName(line);
    Line(line, name ? name->data() - 1 : nullptr);
}

void StatusStream::Line(std::string_view line, const char* comma) {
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
    if (!comma || (!usersFound_ && !gamesOpen_))
        return;
    const std::string_view name(comma + 1,
                                static_cast<std::size_t>(line.data() + line.size() - comma - 1));
    if (usersFound_)
        users_.Add(name);
    if (gamesOpen_)
        nextGames_.Add(name);
}

namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;

// The high bit of each byte of `x` that is zero, and of no other: no carry crosses bytes.
inline std::uint64_t ZeroBytes(std::uint64_t x) {
    return ~(((x & Low7) + Low7) | x | Low7);
}

// The first line break (CR or LF) in [p, end), or null, and the last comma before it, or null.
// Eight bytes a step where the compiler can count a word's zero bits: every byte of a roster
// passes here.
inline const char* FindBreak(const char* p, const char* end, const char*& comma) {
    comma = nullptr;
#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) &&                        \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t breaks =
            ZeroBytes(word ^ (Ones * '\n')) | ZeroBytes(word ^ (Ones * '\r'));
        std::uint64_t commas = ZeroBytes(word ^ (Ones * ','));
        if (breaks != 0) {
            const int at = __builtin_ctzll(breaks);
            // Only the commas before the break; the byte's high bit is bit 8k + 7.
            commas &= (std::uint64_t(1) << at) - 1;
            if (commas != 0)
                comma = p + (63 - __builtin_clzll(commas)) / 8;
            return p + at / 8;
        }
        if (commas != 0)
            comma = p + (63 - __builtin_clzll(commas)) / 8;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return p;
        if (*p == ',')
            comma = p;
    }
    return nullptr;
}

} // namespace

const char* StatusStream::AfterBreak(const char* brk, const char* end) {
    if (*brk == '\r') {
        if (brk + 1 == end) {
            // The LF of a CR LF may open the next slice.
            skipLf_ = !ended_;
            return end;
        }
        if (brk[1] == '\n')
            return brk + 2;
    }
    return brk + 1;
}

void StatusStream::Feed(const char* data, std::size_t size) {
    if (finished_ || ended_)
        return;
    // A NUL byte ends the text: nothing after it, in this slice or later ones, is read.
    if (const void* nul = std::memchr(data, '\0', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
        ended_ = true;
    }
    const char* p = data;
    const char* const end = data + size;
    if (skipLf_ && p < end) {
        skipLf_ = false;
        if (*p == '\n')
            ++p;
    }
    const char* comma = nullptr;
    if (!carry_.empty() && p < end) {
        // The line an earlier slice ended inside.
        const char* brk = FindBreak(p, end, comma);
        if (!brk) {
            carry_.append(p, static_cast<std::size_t>(end - p));
            return;
        }
        carry_.append(p, static_cast<std::size_t>(brk - p));
        Line(carry_);
        carry_.clear();
        p = AfterBreak(brk, end);
    }
    while (p < end) {
        const char* brk = FindBreak(p, end, comma);
        if (!brk) {
            carry_.assign(p, static_cast<std::size_t>(end - p));
            return;
        }
        Line(std::string_view(p, static_cast<std::size_t>(brk - p)), comma);
        p = AfterBreak(brk, end);
    }
}

void StatusStream::Finish() {
    if (finished_)
        return;
    finished_ = true;
    // A last line without a break counts.
    if (!carry_.empty())
        Line(carry_);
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
