#pragma once

#include "core/NameTable.h"
#include "core/RosterState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kevrola {

// Reads a status file as it arrives, in slices of any size, to the tables LoadStatus makes of
// the whole file: the same lines (cut as LineSplitter cuts them), the same sections (the last
// "[USERS]", the last "[GAMES]" above it), the same names. It keeps no byte of the file but the
// line a slice cut in two, and of each line only its name.
//
// The names are held against the committed tables as they come: while a section repeats its
// table name for name, nothing is copied, and a status file whose tables are the committed
// ones is known as such when it ends (Unchanged()), whatever else of its bytes changed.
class StatusStream {
public:
    // `games` and `users`: the committed tables, shared, to compare with; `expectedBytes`, the
    // size the file is announced to have, if any, so that a table is sized once; `spare`, a
    // table of no more use whose room the users' names may fill.
    StatusStream(NameTable games = {}, NameTable users = {}, std::uint64_t expectedBytes = 0,
                 NameTable spare = {});

    void Feed(const char* data, std::size_t size);
    void Feed(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }
    // The file ends here; a last line without a break counts.
    void Finish();

    // After Finish(): both sections were found and each holds its committed table's names.
    bool Unchanged() const;
    // After Finish(): fills the fetched tables and counts as LoadStatus does, and fails as it
    // does, with EListError (-1) when a header is missing: no "[USERS]" leaves both tables,
    // no "[GAMES]" above it only the games'. StatusList is left alone.
    void Deliver(RosterState& state);
    // The spare table, emptied, when its room went unused (the roster was unchanged).
    NameTable TakeSpare();

private:
    // The names of one section as they come. While they are those of the committed table,
    // name for name, only their number is kept; the first that differs copies the ones before
    // it out of that table, and the names are kept from then on.
    class Section {
    public:
        Section() = default;
        Section(const NameTable& committed, std::size_t expectedNames, std::size_t expectedBytes,
                NameTable room = {});
        void Add(std::string_view name) {
            if (!own_ && matched_ < committedSize_ && Matches(name)) {
                ++matched_;
                return;
            }
            if (!own_)
                Diverge();
            names_.push_back(name);
        }
        // Every name of `other` after this section's.
        void Append(Section& other);
        bool Same() const;
        NameTable Take();
        // The room it was given, while it has kept no name there.
        NameTable TakeRoom() { return own_ ? NameTable() : std::move(names_); }

    private:
        bool Matches(std::string_view name) const {
            const std::uint32_t begin = matched_ == 0 ? 0 : committedEnds_[matched_ - 1];
            const std::uint32_t end = committedEnds_[matched_];
            // A table of empty names has no bytes at all.
            return end - begin == name.size() &&
                   (name.empty() ||
                    std::memcmp(committedBytes_ + begin, name.data(), name.size()) == 0);
        }
        void Diverge();

        NameTable committed_;
        // Read where the table keeps them: every name of a roster is held against them.
        const char* committedBytes_ = nullptr;
        const std::uint32_t* committedEnds_ = nullptr;
        std::size_t committedSize_ = 0;
        std::size_t matched_ = 0;
        bool own_ = false;
        NameTable names_;
        std::size_t expectedNames_ = 0;
        std::size_t expectedBytes_ = 0;
    };

    void Line(std::string_view line);
    // A line whose last comma, if any, is known.
    void Line(std::string_view line, const char* comma);
    void Header(bool users);
    // Where the line after the break at `brk` begins.
    const char* AfterBreak(const char* brk, const char* end);

    NameTable committedGames_;
    NameTable committedUsers_;
    std::uint64_t expectedBytes_;
    NameTable spare_;

    // The start of a line that the last slice ended inside.
    std::string carry_;
    // The last slice ended in CR: an LF next belongs to it.
    bool skipLf_ = false;
    // A NUL byte has ended the text.
    bool ended_ = false;
    bool finished_ = false;

    // After the last "[USERS]" line so far.
    bool usersFound_ = false;
    Section users_;
    // Between the nearest "[GAMES]" above that "[USERS]" and it.
    bool gamesFound_ = false;
    Section games_;
    // After a "[GAMES]" line below the last "[USERS]": the games of a "[USERS]" yet to come.
    bool gamesOpen_ = false;
    Section nextGames_;
};

} // namespace kevrola
