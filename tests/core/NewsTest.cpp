#include "core/News.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using kevrola::NameTable;
using kevrola::NewsItem;
using kevrola::NotifyMode;
using Kind = kevrola::NewsItem::Kind;

// Found by argument lookup, so beside the type.
namespace kevrola {
bool operator==(const NewsItem& a, const NewsItem& b) {
    return a.kind == b.kind && a.names == b.names;
}

void PrintTo(const NewsItem& item, std::ostream* os) {
    *os << static_cast<int>(item.kind) << ":";
    for (const std::string& name : item.names)
        *os << " " << name;
}
} // namespace kevrola

namespace {

struct NewsCase {
    const char* label;
    NotifyMode mode;
    bool initial;
    std::vector<NewsItem> expected;
};

void PrintTo(const NewsCase& c, std::ostream* os) {
    *os << c.label;
}

// One poll seen by every mode: watched anna and eve came, watched bob left,
// unwatched cid came twice (listed twice) and dan left; a game came and one went.
struct SelectNewsTest : ::testing::TestWithParam<NewsCase> {
    kevrola::PollChanges changes{
        /*newGames*/ {"Duel"},
        /*newUsers*/ {"cid", "anna", "cid", "eve"},
        /*goneGames*/ {"Arena"},
        /*goneUsers*/ {"dan", "bob"},
    };
    NameTable users{"zed", "cid", "anna", "cid", "eve", "anna"};
    kevrola::WatchList watched{"anna\nbob\neve\nnobody\n"};
};

TEST_P(SelectNewsTest, TellsWhatTheModeAsksFor) {
    const NewsCase& c = GetParam();
    EXPECT_EQ(kevrola::SelectNews(changes, users, {}, c.initial, c.mode, watched), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectNewsTest,
    ::testing::Values(
        NewsCase{"Watched",
                 NotifyMode::Watched,
                 false,
                 {{Kind::CameOnline, {"anna", "eve"}}, {Kind::WentOffline, {"bob"}}}},
        NewsCase{"Games",
                 NotifyMode::Games,
                 false,
                 {{Kind::CameOnline, {"anna", "eve"}},
                  {Kind::WentOffline, {"bob"}},
                  {Kind::NewGames, {"Duel"}}}},
        // Everyone, each once, the watched first so that a short message
        // names them.
        NewsCase{"All",
                 NotifyMode::All,
                 false,
                 {{Kind::CameOnline, {"anna", "eve", "cid"}},
                  {Kind::WentOffline, {"bob", "dan"}},
                  {Kind::NewGames, {"Duel"}},
                  {Kind::GamesGone, {"Arena"}}}},
        NewsCase{"None", NotifyMode::None, false, {}},
        // The initial poll finds everyone new: only the watched who are there.
        NewsCase{"InitialWatched", NotifyMode::Watched, true, {{Kind::Online, {"anna", "eve"}}}},
        NewsCase{"InitialAll", NotifyMode::All, true, {{Kind::Online, {"anna", "eve"}}}},
        NewsCase{"InitialNone", NotifyMode::None, true, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SelectNewsTest, NoWatchedNameInvolvedIsNoNews) {
    const kevrola::PollChanges changes{{"Duel"}, {"cid"}, {}, {"dan"}};
    const kevrola::WatchList watched("anna\n");
    EXPECT_TRUE(
        kevrola::SelectNews(changes, {"cid"}, {}, false, NotifyMode::Watched, watched).empty());
    EXPECT_TRUE(
        kevrola::SelectNews(changes, {"cid"}, {}, true, NotifyMode::Games, watched).empty());
}

TEST(NotifyModeTest, NamesGoBothWays) {
    for (NotifyMode mode :
         {NotifyMode::Watched, NotifyMode::Games, NotifyMode::All, NotifyMode::None})
        EXPECT_EQ(kevrola::ParseNotifyMode(kevrola::NotifyModeName(mode)), mode);
    for (const char* bad : {"", "Watched", "some", "all "})
        EXPECT_FALSE(kevrola::ParseNotifyMode(bad)) << bad;
}

} // namespace
