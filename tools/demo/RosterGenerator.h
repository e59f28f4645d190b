#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kevrola::demo {

// A made-up roster of games and users that changes a little at every Step(). Everything it does
// follows from the seed, so a run can be repeated exactly.
class RosterGenerator {
public:
    static constexpr int MinUsers = 3;
    static constexpr int MaxUsers = 25;
    static constexpr int MinGames = 1;
    static constexpr int MaxGames = 6;

    struct Entry {
        int id = 0;
        // A number with no meaning beyond looking plausible: players for a game, ping for a user.
        int detail = 0;
        std::string name;
    };

    explicit RosterGenerator(std::uint32_t seed);

    // One period's worth of changes: 1 to 3 users join or leave, and now and then a game opens
    // or closes.
    void Step();

    // The status file as the server would send it, CR LF line ends.
    std::string StatusFile(std::int64_t uptimeSeconds) const;

private:
    // mt19937's output is fixed by the standard, the library's distributions are not; reducing
    // it ourselves keeps a seed's roster the same with every compiler.
    int Below(int n);
    bool Chance(int percent) { return Below(100) < percent; }

    void UserJoins();
    void UserLeaves();
    void GameOpens();
    void GameCloses();

    std::mt19937 rng_;
    std::vector<Entry> games_;
    std::vector<Entry> users_;
    int nextGameId_ = 1;
    int nextUserId_ = 1;
};

} // namespace kevrola::demo
