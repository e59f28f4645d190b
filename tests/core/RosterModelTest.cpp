// The poll's read-compare-commit path checked against a model written the
// plain way (lines split byte by byte, sections found by walking up, nested
// sets of names) on generated status files, poll after poll: each poll's
// history lines, the committed tables and the errors must be the model's.

#include "core/ChangeLog.h"
#include "core/Errors.h"
#include "core/StatusParser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

using kevrola::NameTable;
using kevrola::RosterState;

namespace {

using Names = std::vector<std::string>;

Names ModelLines(const std::string& text) {
    Names lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

struct ModelParse {
    bool ok = false;
    Names games, users;
};

Names EntriesBetween(const Names& lines, std::size_t first, std::size_t last) {
    Names names;
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t comma = lines[i].rfind(',');
        if (comma != std::string::npos)
            names.push_back(lines[i].substr(comma + 1));
    }
    return names;
}

ModelParse Parse(const std::string& text) {
    const Names lines = ModelLines(text);
    ModelParse out;
    std::size_t users = lines.size();
    while (users > 0 && lines[users - 1] != "[USERS]")
        --users;
    if (users == 0)
        return out;
    std::size_t games = users - 1;
    while (games > 0 && lines[games - 1] != "[GAMES]")
        --games;
    if (games == 0)
        return out;
    out.ok = true;
    out.users = EntriesBetween(lines, users, lines.size());
    out.games = EntriesBetween(lines, games, users - 1);
    return out;
}

void Lines(const Names& from, const Names& against, const std::string& text, Names& out) {
    const std::set<std::string> known(against.begin(), against.end());
    for (const std::string& name : from)
        if (known.count(name) == 0)
            out.push_back("D[T" + text + name);
}

Names ToNames(const NameTable& table) {
    Names names;
    for (std::size_t i = 0; i < table.size(); ++i)
        names.emplace_back(table[i]);
    return names;
}

// Rosters a minute apart: some leave, some join (now and then one who just
// left, or one already there, or a crowd at one place), one moves to the end,
// and the break style, the junk around the sections and the headers vary.
class RosterMaker {
public:
    explicit RosterMaker(unsigned seed) : random_(seed) {}

    Names Next(Names roster) {
        const std::size_t leave = Pick(roster.size() / 20 + 2);
        Names gone;
        for (std::size_t i = 0; i < leave && !roster.empty(); ++i) {
            const std::size_t at = Pick(roster.size());
            gone.push_back(roster[at]);
            roster.erase(roster.begin() + static_cast<long>(at));
        }
        const std::size_t join = Pick(roster.size() / 20 + 3);
        for (std::size_t i = 0; i < join; ++i) {
            std::string name;
            switch (Pick(6)) {
            case 0:
                name = gone.empty() ? "" : gone[Pick(gone.size())];
                break;
            case 1:
                name = roster.empty() ? "x" : roster[Pick(roster.size())];
                break;
            default:
                name = Name();
            }
            roster.insert(roster.begin() + static_cast<long>(Pick(roster.size() + 1)), name);
        }
        // A crowd arriving at once: a run longer than any short look-ahead.
        if (Pick(5) == 0) {
            const auto at = roster.begin() + static_cast<long>(Pick(roster.size() + 1));
            Names crowd;
            for (std::size_t i = Pick(40); i > 0; --i)
                crowd.push_back(Name());
            roster.insert(at, crowd.begin(), crowd.end());
        }
        if (roster.size() > 4 && Pick(4) == 0) {
            const std::size_t from = Pick(roster.size() - 2);
            std::rotate(roster.begin() + static_cast<long>(from),
                        roster.begin() + static_cast<long>(from + 1), roster.end());
        }
        return roster;
    }

    std::string File(const Names& games, const Names& users) {
        static const char* const breaks[] = {"\r\n", "\n", "\r"};
        const char* brk = breaks[Pick(3)];
        std::string text = "Kevrola status" + std::string(brk);
        if (Pick(8) == 0)
            text += std::string("[USERS]") + brk + "1,early" + brk;
        text += std::string("[GAMES]") + brk;
        for (const std::string& g : games)
            text += "1,2," + g + brk;
        text += std::string("no comma here") + brk + "[USERS]" + brk;
        for (const std::string& u : users)
            text += (Pick(2) ? "7,100," : ",") + u + brk;
        if (Pick(10) == 0)
            text += std::string("[GAMES]") + brk + "3,late";
        if (Pick(10) == 0)
            text =
                Pick(2) ? text.substr(0, text.rfind("[USERS]")) : text.substr(text.find("[USERS]"));
        if (Pick(12) == 0)
            text.insert(Pick(text.size() + 1), 1, '\0');
        return text;
    }

    std::size_t Pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

private:
    std::string Name() {
        static const char* const shapes[] = {"Player ", "p", "", " ", "\xc3\xa9t\xc3\xa9 ", "Bob"};
        return shapes[Pick(6)] + std::to_string(Pick(3000));
    }

    std::mt19937 random_;
};

TEST(RosterModelTest, PollAfterPollTheLinesAndTablesAreTheModels) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        kevrola::test::TempDir dir;
        kevrola::HistoryLog log(dir.File("log.txt"));
        kevrola::FixedClock clock({"D", "T"});
        RosterMaker maker(seed);
        RosterState state;
        state.AppDir = dir.Path();
        Names games{"Duel"}, users;
        for (std::size_t i = maker.Pick(1500); i > 0; --i)
            users.push_back("u" + std::to_string(i));
        Names committedGames, committedUsers, logged;
        for (int poll = 0; poll < 12; ++poll) {
            SCOPED_TRACE("poll " + std::to_string(poll));
            users = maker.Next(users);
            if (maker.Pick(3) == 0)
                games = maker.Next(games);
            const std::string file = maker.File(games, users);
            dir.Write("server.dat", file);
            const ModelParse model = Parse(file);
            try {
                kevrola::LoadStatus(state);
            } catch (const kevrola::EListError& e) {
                EXPECT_FALSE(model.ok);
                EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
                continue;
            }
            ASSERT_TRUE(model.ok);
            ASSERT_EQ(ToNames(state.FetchedUsers), model.users);
            ASSERT_EQ(ToNames(state.FetchedGames), model.games);
            ASSERT_TRUE(kevrola::LogChanges(state, clock, log));
            Names expected;
            Lines(model.games, committedGames, "] New game:", expected);
            Lines(model.users, committedUsers, "] New user:", expected);
            Lines(committedGames, model.games, "] Delete game:", expected);
            Lines(committedUsers, model.users, "] Delete user:", expected);
            ASSERT_EQ(state.StatusList.ToVector(), expected);
            EXPECT_EQ(state.Changed, expected.empty() ? 0 : 1);
            kevrola::SwapInRosters(state);
            committedGames = model.games;
            committedUsers = model.users;
            ASSERT_EQ(ToNames(state.Users), committedUsers);
            ASSERT_EQ(state.UserCount, static_cast<int>(committedUsers.size()));
            logged.insert(logged.end(), expected.begin(), expected.end());
        }
        std::string text;
        for (const std::string& line : logged)
            text += line + "\r\n";
        EXPECT_EQ(dir.Read("log.txt"), text);
    }
}

} // namespace
