// Feeds two arbitrary rosters to the change detection and compares the history lines with a
// direct model of the four passes (nested loops, no shortcuts), then checks what reached the
// log file and what was committed.
//
// Input: four sections separated by NUL bytes, in this order: committed games, committed
// users, fetched games, fetched users; the names in a section are separated by LF. Missing
// sections are empty tables, and an empty section is an empty table, not one empty name.

#include "core/ChangeLog.h"
#include "core/HistoryLog.h"
#include "core/RosterState.h"
#include "core/TextFile.h"
#include "fuzz/ScratchDir.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using kevrola::NameTable;
using kevrola::RosterState;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_change_log: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

NameTable SplitNames(std::string_view section) {
    NameTable names;
    if (section.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = section.find('\n', start);
        names.emplace_back(section.substr(start, lf == std::string_view::npos ? lf : lf - start));
        if (lf == std::string_view::npos)
            return names;
        start = lf + 1;
    }
}

std::array<NameTable, 4> SplitInput(std::string_view input) {
    std::array<NameTable, 4> tables;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::size_t nul = i + 1 < tables.size() ? input.find('\0') : std::string_view::npos;
        tables[i] = SplitNames(input.substr(0, nul));
        if (nul == std::string_view::npos)
            break;
        input.remove_prefix(nul + 1);
    }
    return tables;
}

const kevrola::Timestamp Stamp{"12/15/2026", "6:41:25 PM"};

void ModelPass(const NameTable& from, const NameTable& against, const char* eventText,
               std::vector<std::string>& lines) {
    // Plain strings, not the table's views: the model must not share what it checks.
    const std::vector<std::string> names = from.ToVector();
    const std::vector<std::string> others = against.ToVector();
    for (const std::string& name : names) {
        bool found = false;
        for (const std::string& other : others)
            if (other == name)
                found = true;
        if (!found)
            lines.push_back(Stamp.date + "[" + Stamp.time + eventText + name);
    }
}

std::vector<std::string> Model(const RosterState& s) {
    std::vector<std::string> lines;
    ModelPass(s.FetchedGames, s.Games, "] New game:", lines);
    ModelPass(s.FetchedUsers, s.Users, "] New user:", lines);
    ModelPass(s.Games, s.FetchedGames, "] Delete game:", lines);
    ModelPass(s.Users, s.FetchedUsers, "] Delete user:", lines);
    return lines;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    std::FILE* f = kevrola::OpenFile(path, "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kevrola::fuzz::ScratchDir folder("kevrola-fuzz-log-");
    const std::string path = folder.File(kevrola::HistoryFileName);
    std::remove(path.c_str());

    std::array<NameTable, 4> tables =
        SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
    RosterState state;
    state.Games = tables[0];
    state.GameCount = static_cast<int>(state.Games.size());
    state.Users = tables[1];
    state.UserCount = static_cast<int>(state.Users.size());
    state.FetchedGames = tables[2];
    state.FetchedGameCount = static_cast<int>(state.FetchedGames.size());
    state.FetchedUsers = tables[3];
    state.FetchedUserCount = static_cast<int>(state.FetchedUsers.size());
    state.StatusList.Text().Add("[USERS]");
    const RosterState before = state;
    const std::vector<std::string> expected = Model(state);

    kevrola::FixedClock clock(Stamp);
    kevrola::HistoryLog log(path);
    Check(kevrola::LogChanges(state, clock, log), "the history log refused the lines");
    Check(state.StatusList.ToVector() == expected, "history lines differ from the model");
    Check(state.Changed == (expected.empty() ? 0 : 1), "Changed does not match the lines");
    Check(log.PendingCount() == 0, "lines left queued after a write that worked");
    std::string file;
    for (const std::string& line : expected)
        file += line + "\r\n";
    Check(ReadAll(path) == file, "the log file differs from the lines");
    Check(state.Games == before.Games && state.Users == before.Users &&
              state.FetchedGames == before.FetchedGames &&
              state.FetchedUsers == before.FetchedUsers,
          "the comparison changed a table");

    kevrola::CommitRosters(state);
    Check(state.Games == before.FetchedGames && state.Users == before.FetchedUsers,
          "committed tables differ from the fetched ones");
    Check(state.GameCount == static_cast<int>(state.Games.size()) &&
              state.UserCount == static_cast<int>(state.Users.size()),
          "committed counts differ from the table sizes");
    Check(state.FetchedGames == before.FetchedGames && state.FetchedUsers == before.FetchedUsers,
          "the commit changed the fetched tables");

    // The same roster polled again right after the commit is no change at all.
    Check(kevrola::LogChanges(state, clock, log), "the history log refused an empty batch");
    Check(state.StatusList.Empty() && state.Changed == 0, "an unchanged roster logged lines");
    Check(ReadAll(path) == file, "an unchanged roster changed the log file");
    return 0;
}
