#include "core/JoinTimes.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_map>

using kevrola::JoinTimes;

namespace {

// Random sets and erases against a plain map: runs of neighbouring slots form
// and break up as the table grows and shrinks, which is where erasing by
// shifting back goes wrong if it does.
TEST(JoinTimesTest, AgreesWithAMapOverRandomSetsAndErases) {
    for (const int names : {10, 300, 5000}) {
        std::mt19937 random(static_cast<unsigned>(names));
        JoinTimes times;
        std::unordered_map<std::string, std::int64_t> model;
        for (int step = 0; step < 40000; ++step) {
            const std::string name = "user " + std::to_string(random() % names);
            // Mostly sets while the model is small, mostly erases once it is large.
            const bool set = random() % static_cast<unsigned>(names) >= model.size() / 2;
            if (set) {
                times.Set(name, step);
                model[name] = step;
            } else {
                times.Erase(name);
                model.erase(name);
            }
            ASSERT_EQ(times.Count(), model.size()) << "step " << step;
            if (step % 97 == 0)
                for (int n = 0; n < names; ++n) {
                    const std::string probe = "user " + std::to_string(n);
                    const auto it = model.find(probe);
                    ASSERT_EQ(times.Find(probe),
                              it == model.end() ? std::nullopt : std::optional(it->second))
                        << probe << " at step " << step;
                }
        }
    }
}

TEST(JoinTimesTest, EmptyAndClearedHoldNothing) {
    JoinTimes times;
    times.Erase("nobody");
    EXPECT_EQ(times.Find("nobody"), std::nullopt);
    for (int n = 0; n < 1000; ++n)
        times.Set(std::to_string(n), n);
    times.Set("", 7); // a name may be empty
    EXPECT_EQ(times.Find(""), 7);
    // Room made at once keeps what is there.
    times.Reserve(100000);
    EXPECT_EQ(times.Count(), 1001u);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(times.Find(std::to_string(n)), n);
    times.Clear();
    EXPECT_EQ(times.Count(), 0u);
    EXPECT_EQ(times.Find("5"), std::nullopt);
    times.Set("5", 9);
    EXPECT_EQ(times.Find("5"), 9);
}

} // namespace
