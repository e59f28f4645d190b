/*
 * Checks that a SettleFilter holds back each watched user's leave for a set number of polls and
 * drops both the leave and the return when the user is back within that window. Each test drives
 * one Rig poll by poll and compares the text of the news after filtering. Unwatched users and new
 * games pass through unchanged. A held leave comes out later, inside the poll's leave item.
 */
#include "core/SettleFilter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::NameList;
using kevrola::NewsItem;
using kevrola::SettleFilter;
using kevrola::WatchList;
using Kind = kevrola::NewsItem::Kind;

namespace {

// "came anna; gone bob cid": what a poll's message would tell, in its order.
std::string Told(const std::vector<NewsItem>& news) {
    std::string text;
    for (const NewsItem& item : news) {
        if (!text.empty())
            text += "; ";
        // Kinds outside the three known ones are written as "other", so an unexpected kind shows
        // up in the text instead of vanishing.
        text += item.kind == Kind::CameOnline    ? "came"
                : item.kind == Kind::WentOffline ? "gone"
                : item.kind == Kind::NewGames    ? "games"
                                                 : "other";
        for (const std::string& name : item.names)
            text += " " + name;
    }
    return text;
}

// One poll's news as SelectNews gives it.
std::vector<NewsItem> Poll(NameList came, NameList gone, NameList games = {}) {
    std::vector<NewsItem> news;
    // An empty list adds no item, so a poll with no changes gives an empty vector and Told gives
    // "".
    if (!came.empty())
        news.push_back({Kind::CameOnline, std::move(came)});
    if (!gone.empty())
        news.push_back({Kind::WentOffline, std::move(gone)});
    if (!games.empty())
        news.push_back({Kind::NewGames, std::move(games)});
    return news;
}

// One filter and one watch list last for the whole test, so each Next is the following poll and
// any leaves the filter holds carry over. The watch list text names anna and bob, one per line;
// dan, eve, fay and gus are unwatched.
struct Rig {
    explicit Rig(int polls) : filter(polls) {}
    std::string Next(NameList came, NameList gone, NameList games = {}) {
        std::vector<NewsItem> news = Poll(std::move(came), std::move(gone), std::move(games));
        // Apply edits the news in place: it withholds, drops, or adds leaves before Told reads
        // them.
        filter.Apply(news, watched);
        return Told(news);
    }
    SettleFilter filter;
    WatchList watched{"anna\nbob\n"};
};

TEST(SettleFilterTest, BackWithinTheWindowIsNoNews) {
    Rig rig(1);
    EXPECT_EQ(rig.Next({}, {"anna"}), "");
    EXPECT_EQ(rig.Next({"anna"}, {}), "");
    // Nothing of it is told later either.
    EXPECT_EQ(rig.Next({}, {}), "");
    EXPECT_EQ(rig.Next({}, {}), "");
}

TEST(SettleFilterTest, ARealLeaveIsToldOnceAndThatManyPollsLate) {
    // With a window of 1 the leave is told on the first empty poll after it. With 3, two empty
    // polls pass silently and the third tells it.
    for (int polls : {1, 3}) {
        Rig rig(polls);
        EXPECT_EQ(rig.Next({}, {"anna"}), "") << polls;
        for (int late = 1; late < polls; ++late)
            EXPECT_EQ(rig.Next({}, {}), "") << polls << " after " << late;
        EXPECT_EQ(rig.Next({}, {}), "gone anna") << polls;
        EXPECT_EQ(rig.Next({}, {}), "") << polls;
        // Her return after the window is news again.
        EXPECT_EQ(rig.Next({"anna"}, {}), "came anna") << polls;
    }
}

TEST(SettleFilterTest, BackOnTheLastPollOfALongerWindow) {
    Rig rig(3);
    EXPECT_EQ(rig.Next({}, {"anna"}), "");
    EXPECT_EQ(rig.Next({}, {}), "");
    EXPECT_EQ(rig.Next({}, {}), "");
    // The leave came three polls ago with a window of 3, so this is the poll on which it would be
    // told. A return on this same poll still cancels both.
    EXPECT_EQ(rig.Next({"anna"}, {}), "");
    EXPECT_EQ(rig.Next({}, {}), "");
}

TEST(SettleFilterTest, UnwatchedUsersAndGamesPassAtOnce) {
    Rig rig(2);
    // The "all" mode's message: the watched first, then the others.
    EXPECT_EQ(rig.Next({"anna", "dan"}, {"bob", "eve"}, {"Duel"}),
              "came anna dan; gone eve; games Duel");
    // bob left on the previous poll and returns within the window, so neither is told. anna's
    // leave is now held for two polls.
    EXPECT_EQ(rig.Next({"bob"}, {"anna"}), "");
    EXPECT_EQ(rig.Next({}, {}), "");
    // A late leave goes where a leave goes, before the games and the others.
    EXPECT_EQ(rig.Next({"fay"}, {"gus"}, {"Race"}), "came fay; gone anna gus; games Race");
}

TEST(SettleFilterTest, LateLeavesComeInTheOrderTheyLeft) {
    Rig rig(1);
    EXPECT_EQ(rig.Next({}, {"bob", "anna"}), "");
    EXPECT_EQ(rig.Next({}, {}), "gone bob anna");
}

TEST(SettleFilterTest, ZeroPollsFiltersNothing) {
    // A window of zero holds nothing back, so every change is told on the poll where it happens.
    Rig rig(0);
    EXPECT_EQ(rig.Next({}, {"anna"}), "gone anna");
    EXPECT_EQ(rig.Next({"anna"}, {}), "came anna");
}

} // namespace
