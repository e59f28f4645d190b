/*
 * Holds watched users' leaves back for a set number of polls before they reach the news. Each
 * Apply first cancels waiting leaves whose users came back. It then counts the rest down and
 * releases those that reach zero, and parks this poll's watched leaves. Last, it puts the released
 * names at the head of the WentOffline item. The state lives in waiting_ across calls, so the
 * countdown advances once per Apply call.
 */
#include "core/SettleFilter.h"

#include <algorithm>

namespace kevrola {

namespace {

NameList* NamesOf(std::vector<NewsItem>& news, NewsItem::Kind kind) {
    for (NewsItem& item : news)
        if (item.kind == kind)
            return &item.names;
    return nullptr;
}

} // namespace

void SettleFilter::Apply(std::vector<NewsItem>& news, const WatchList& watched) {
    if (polls_ <= 0)
        return;
    using Kind = NewsItem::Kind;
    auto waitingFor = [this](const Name& name) {
        return std::find_if(waiting_.begin(), waiting_.end(),
                            [&](const auto& entry) { return entry.first == name; });
    };

    // Back within the time: neither the leave nor the return is news.
    if (NameList* came = NamesOf(news, Kind::CameOnline); came && !waiting_.empty())
        came->erase(std::remove_if(came->begin(), came->end(),
                                   [&](const Name& name) {
                                       const auto at = waitingFor(name);
                                       if (at == waiting_.end())
                                           return false;
                                       waiting_.erase(at);
                                       return true;
                                   }),
                    came->end());

    // Counted down before this poll's leaves join, so with polls_ at 2 a leave parked at poll N is
    // due at poll N+2.
    NameList due;
    for (auto& entry : waiting_)
        if (--entry.second <= 0)
            due.push_back(std::move(entry.first));
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [](const auto& entry) { return entry.second <= 0; }),
                   waiting_.end());

    if (NameList* gone = NamesOf(news, Kind::WentOffline))
        gone->erase(std::remove_if(gone->begin(), gone->end(),
                                   [&](const Name& name) {
                                       // Unwatched leaves stay in the news as they are.
                                       if (!watched.Contains(name))
                                           return false;
                                       waiting_.emplace_back(name, polls_);
                                       return true;
                                   }),
                    gone->end());

    if (!due.empty()) {
        if (NameList* gone = NamesOf(news, Kind::WentOffline)) {
            // Watched ones come first in a message.
            due.insert(due.end(), std::make_move_iterator(gone->begin()),
                       std::make_move_iterator(gone->end()));
            *gone = std::move(due);
        } else {
            // With no WentOffline item, the released one goes after any Online and CameOnline
            // items, where SelectNews would place it.
            const auto before = std::find_if(news.begin(), news.end(), [](const NewsItem& item) {
                return item.kind != Kind::Online && item.kind != Kind::CameOnline;
            });
            news.insert(before, NewsItem{Kind::WentOffline, std::move(due)});
        }
    }
    // Items emptied above, such as a CameOnline whose users all came back, are dropped.
    news.erase(std::remove_if(news.begin(), news.end(),
                              [](const NewsItem& item) { return item.names.empty(); }),
               news.end());
}

} // namespace kevrola
