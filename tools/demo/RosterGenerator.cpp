#include "demo/RosterGenerator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kevrola::demo {

namespace {

// Names carry blanks and odd characters on purpose, but never a comma: the status file's name
// is whatever follows the last comma of a line.
constexpr std::array<std::string_view, 40> UserNames = {
    "Alice",      "Bob",          "Carol",        "Dave",       "Eve",      "Frank",
    "Grace",      "Heidi",        "Ivan",         "Judy",       "Mallory",  "Niaj",
    "Olivia",     "Peggy",        "Rupert",       "Sybil",      "Trent",    "Victor",
    "Walter",     "Zoe",          "Old Tom",      "Lady Jane",  "Mad Max",  "xX_Sniper_Xx",
    "NoobMaster", "The Baron",    "Kitty K.",     "Moonwalker", "Dr. Frag", "Quick Silver",
    "Pixel Pete", "Grumpy Gnome", "Sir Lancelot", "Tiny Tim",   "Red Fox",  "Blue Jay",
    "Marta-Lena", "J.J. Rocket",  "Uncle Ben",    "Night Owl",
};

constexpr std::array<std::string_view, 12> GameNames = {
    "Capture the Flag #3", "Deathmatch Arena", "Dark Forest Duel", "Ice Castle 2v2",
    "Newbies Only",        "Pro League Match", "Desert Storm",     "Capture the Flag #7",
    "Friday Night Frag",   "Team Fortress",    "Sunken City",      "Last Man Standing",
};

constexpr int InitialUsers = 8;
constexpr int InitialGames = 3;

template <std::size_t N>
std::string_view PickAbsent(const std::array<std::string_view, N>& pool,
                            const std::vector<RosterGenerator::Entry>& present, int index) {
    // index counts among the names not present, so the caller draws Below(N - present.size()).
    for (std::string_view name : pool) {
        const bool taken =
            std::any_of(present.begin(), present.end(),
                        [name](const RosterGenerator::Entry& e) { return e.name == name; });
        if (!taken && index-- == 0) {
            return name;
        }
    }
    return pool.front();
}

void AppendLine(std::string& out, const RosterGenerator::Entry& entry) {
    out += std::to_string(entry.id);
    out += ',';
    out += std::to_string(entry.detail);
    out += ',';
    out += entry.name;
    out += "\r\n";
}

} // namespace

RosterGenerator::RosterGenerator(std::uint32_t seed) : rng_(seed) {
    for (int i = 0; i < InitialGames; ++i) {
        GameOpens();
    }
    for (int i = 0; i < InitialUsers; ++i) {
        UserJoins();
    }
}

int RosterGenerator::Below(int n) {
    return static_cast<int>(rng_() % static_cast<unsigned>(n));
}

void RosterGenerator::Step() {
    const int userChanges = 1 + Below(3);
    for (int i = 0; i < userChanges; ++i) {
        const int count = static_cast<int>(users_.size());
        if (count <= MinUsers || (count < MaxUsers && Chance(50))) {
            UserJoins();
        } else {
            UserLeaves();
        }
    }
    if (Chance(25)) {
        const int count = static_cast<int>(games_.size());
        if (count <= MinGames || (count < MaxGames && Chance(50))) {
            GameOpens();
        } else {
            GameCloses();
        }
    }
}

void RosterGenerator::UserJoins() {
    const int free = static_cast<int>(UserNames.size() - users_.size());
    if (free <= 0) {
        return;
    }
    Entry entry;
    entry.id = nextUserId_++;
    entry.detail = 20 + Below(280);
    entry.name = std::string(PickAbsent(UserNames, users_, Below(free)));
    users_.push_back(std::move(entry));
}

void RosterGenerator::UserLeaves() {
    if (users_.empty()) {
        return;
    }
    users_.erase(users_.begin() + Below(static_cast<int>(users_.size())));
}

void RosterGenerator::GameOpens() {
    const int free = static_cast<int>(GameNames.size() - games_.size());
    if (free <= 0) {
        return;
    }
    Entry entry;
    entry.id = nextGameId_++;
    entry.detail = 1 + Below(16);
    entry.name = std::string(PickAbsent(GameNames, games_, Below(free)));
    games_.push_back(std::move(entry));
}

void RosterGenerator::GameCloses() {
    if (games_.empty()) {
        return;
    }
    games_.erase(games_.begin() + Below(static_cast<int>(games_.size())));
}

std::string RosterGenerator::StatusFile(std::int64_t uptimeSeconds) const {
    std::string out = "Kevrola demo server\r\n";
    out += "uptime," + std::to_string(uptimeSeconds) + "\r\n";
    out += "games," + std::to_string(games_.size()) + "\r\n";
    out += "users," + std::to_string(users_.size()) + "\r\n";
    out += "[GAMES]\r\n";
    for (const Entry& game : games_) {
        AppendLine(out, game);
    }
    out += "[USERS]\r\n";
    for (const Entry& user : users_) {
        AppendLine(out, user);
    }
    return out;
}

} // namespace kevrola::demo
