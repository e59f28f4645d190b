// Feeds arbitrary bytes, as a status file arriving over a socket, to the reader that takes it in
// slices, cut in several ways (a byte at a time, at random, right after every CR so that CR LF
// falls apart, inside every section header and right after every comma, inside a name), and
// holds what it makes of them against the plain reference model: the tables, the errors and
// what a failed read leaves, and whether it knows the tables for the committed ones.

#include "core/Errors.h"
#include "core/RosterState.h"
#include "core/StatusStream.h"
#include "fuzz/StatusModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using kevrola::NameTable;
using kevrola::RosterState;
using kevrola::StatusStream;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_status_stream: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

NameTable Table(const std::vector<std::string>& names) {
    NameTable table;
    for (const std::string& name : names)
        table.push_back(name);
    return table;
}

// Where each plan cuts the text: the ends of its slices.
std::vector<std::size_t> Cuts(std::string_view text, int plan) {
    std::vector<std::size_t> cuts;
    switch (plan) {
    case 0: // a byte at a time
        for (std::size_t i = 1; i < text.size(); ++i)
            cuts.push_back(i);
        break;
    case 1: { // sizes from 1 to 23 bytes, the same for the same text
        std::uint64_t x = 0x9e3779b97f4a7c15ull ^ text.size();
        for (const char c : text.substr(0, 16))
            x = (x ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        for (std::size_t at = 0;;) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            at += 1 + x % 23;
            if (at >= text.size())
                break;
            cuts.push_back(at);
        }
        break;
    }
    default: // after every CR, inside every header, after every comma
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == ',')
                cuts.push_back(i + 1);
            if (text.substr(i, 3) == "[US" || text.substr(i, 3) == "[GA")
                cuts.push_back(i + 3);
        }
        break;
    }
    return cuts;
}

// The text fed in the plan's slices, each from a buffer of its own that is gone once fed.
void Feed(StatusStream& stream, std::string_view text, const std::vector<std::size_t>& cuts) {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        if (cut <= from || cut >= text.size())
            continue;
        const std::string slice(text.substr(from, cut - from));
        stream.Feed(slice);
        from = cut;
    }
    const std::string rest(text.substr(from));
    stream.Feed(rest);
    stream.Finish();
}

// Reads the text against committed tables, and checks the outcome against the model.
void Run(std::string_view text, const std::vector<std::size_t>& cuts,
         const kevrola::fuzz::Expected& expected, const NameTable& games, const NameTable& users,
         std::optional<bool> unchanged) {
    StatusStream stream(games, users, text.size());
    Feed(stream, text, cuts);
    if (unchanged)
        Check(stream.Unchanged() == *unchanged, "the stream misjudged an unchanged roster");
    RosterState state;
    const NameTable oldGames{"old game"};
    const NameTable oldUsers{"old user", "other user"};
    state.FetchedGames = oldGames;
    state.FetchedGameCount = 1;
    state.FetchedUsers = oldUsers;
    state.FetchedUserCount = 2;
    try {
        stream.Deliver(state);
        Check(expected.users && expected.games, "the stream read tables without both headers");
    } catch (const kevrola::EListError& e) {
        Check(std::string_view(e.what()) == "List index out of bounds (-1)",
              "unexpected list index in the error");
        Check(!expected.users || !expected.games, "the stream failed with both headers");
    }
    if (expected.users) {
        Check(state.FetchedUsers.ToVector() == *expected.users, "users differ from the model");
        Check(state.FetchedUserCount == static_cast<int>(state.FetchedUsers.size()),
              "user count differs from the table");
    } else {
        Check(state.FetchedUsers == oldUsers && state.FetchedUserCount == 2,
              "a failed read changed the users table");
    }
    if (expected.users && expected.games) {
        Check(state.FetchedGames.ToVector() == *expected.games, "games differ from the model");
        Check(state.FetchedGameCount == static_cast<int>(state.FetchedGames.size()),
              "game count differs from the table");
    } else {
        Check(state.FetchedGames == oldGames && state.FetchedGameCount == 1,
              "a failed read changed the games table");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kevrola::fuzz::Expected expected =
        kevrola::fuzz::ReferenceParse(kevrola::fuzz::ReferenceLines(text));
    const bool whole = expected.users && expected.games;
    for (int plan = 0; plan < 3; ++plan) {
        if (plan == 0 && size > 4096)
            continue;
        const std::vector<std::size_t> cuts = Cuts(text, plan);
        // Nothing committed: unchanged only for empty sections.
        Run(text, cuts, expected, NameTable(), NameTable(),
            whole && expected.users->empty() && expected.games->empty());
        if (!whole)
            continue;
        // Its own tables committed: unchanged, whatever the slices.
        Run(text, cuts, expected, Table(*expected.games), Table(*expected.users), true);
        // One name of them other, or one more: changed.
        std::vector<std::string> users = *expected.users;
        if (users.empty())
            users.push_back("x");
        else
            users.back() += '\x01';
        Run(text, cuts, expected, Table(*expected.games), Table(users), false);
        std::vector<std::string> games = *expected.games;
        games.push_back("");
        Run(text, cuts, expected, Table(games), Table(*expected.users), false);
    }
    return 0;
}
