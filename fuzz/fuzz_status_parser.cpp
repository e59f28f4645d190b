// Feeds arbitrary bytes to the status-file reader and parser and checks the outcome against a
// plain re-reading of the same bytes: the line split, the section walks and the name rule are
// each written again here in the most direct way, so a fault in the optimised code shows up as
// a difference rather than having to crash.

#include "core/Errors.h"
#include "core/StatusParser.h"
#include "core/StringList.h"
#include "core/TextFile.h"
#include "fuzz/ScratchDir.h"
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
using kevrola::StringList;
using kevrola::fuzz::Expected;
using kevrola::fuzz::ReferenceLines;
using kevrola::fuzz::ReferenceParse;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_status_parser: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

void CheckNames(const NameTable& names) {
    for (const std::string_view name : names)
        Check(name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
              "a name holds a line break or NUL");
}

// Runs the parser the way LoadStatus does, on a list already in memory.
void ParseAndCheck(const StringList& list, const Expected& expected) {
    // Tables from an earlier poll: a failed walk must leave them as they were.
    const NameTable oldGames{"old game"};
    const NameTable oldUsers{"old user", "other user"};
    RosterState state;
    state.FetchedGames = oldGames;
    state.FetchedGameCount = 1;
    state.FetchedUsers = oldUsers;
    state.FetchedUserCount = 2;

    bool usersDone = false;
    try {
        const int usersHeader = kevrola::ParseUsers(list, state);
        usersDone = true;
        Check(usersHeader >= 0 && static_cast<std::size_t>(usersHeader) < list.Count() &&
                  list[static_cast<std::size_t>(usersHeader)] == "[USERS]",
              "ParseUsers returned an index that is not a users header");
        kevrola::ParseGames(list, usersHeader - 1, state);
        Check(expected.games.has_value(), "games parsed without a games header");
    } catch (const kevrola::EListError& e) {
        Check(std::string_view(e.what()) == "List index out of bounds (-1)",
              "unexpected list index in the error");
        if (!usersDone) {
            Check(!expected.users.has_value(), "users header present but the walk failed");
            Check(state.FetchedUsers == oldUsers && state.FetchedUserCount == 2,
                  "a failed users walk changed the users table");
            Check(state.FetchedGames == oldGames && state.FetchedGameCount == 1,
                  "a failed users walk changed the games table");
            return;
        }
        Check(!expected.games.has_value(), "games header present but the walk failed");
        Check(state.FetchedGames == oldGames && state.FetchedGameCount == 1,
              "a failed games walk changed the games table");
    }

    Check(expected.users.has_value(), "users parsed without a users header");
    Check(state.FetchedUsers.ToVector() == *expected.users, "users differ from the reference");
    Check(state.FetchedUserCount == static_cast<int>(state.FetchedUsers.size()),
          "user count differs from the table size");
    CheckNames(state.FetchedUsers);
    if (expected.games) {
        Check(state.FetchedGames.ToVector() == *expected.games, "games differ from the reference");
        Check(state.FetchedGameCount == static_cast<int>(state.FetchedGames.size()),
              "game count differs from the table size");
        CheckNames(state.FetchedGames);
    }
}

// The file route: LoadStatus must read what was written byte for byte.
void WriteStatusFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = kevrola::OpenFile(path, "wb");
    Check(f != nullptr, "cannot create the status file");
    Check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(),
          "cannot write the status file");
    Check(std::fclose(f) == 0, "cannot close the status file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> referenceLines = ReferenceLines(text);
    const Expected expected = ReferenceParse(referenceLines);

    const StringList list = StringList::FromText(text);
    Check(list.ToVector() == referenceLines, "line split differs from the reference");
    ParseAndCheck(list, expected);

    static const kevrola::fuzz::ScratchDir folder("kevrola-fuzz-status-");
    WriteStatusFile(folder.File(kevrola::StatusFileName), text);
    RosterState state;
    state.AppDir = folder.Path();
    try {
        kevrola::LoadStatus(state);
        Check(expected.users && expected.games, "LoadStatus succeeded without both headers");
        Check(state.FetchedUsers.ToVector() == *expected.users &&
                  state.FetchedGames.ToVector() == *expected.games,
              "LoadStatus tables differ from the reference");
    } catch (const kevrola::EListError&) {
        Check(!expected.users || !expected.games, "LoadStatus failed with both headers");
    }
    Check(state.StatusList.ToVector() == referenceLines, "LoadStatus lines differ");
    return 0;
}
