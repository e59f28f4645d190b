#pragma once

#include "core/News.h"
#include "monitor/Presence.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kevrola {

// The words of what the program tells the user: a poll's summary and the
// server's state.
class NewsText {
    Q_DECLARE_TR_FUNCTIONS(kevrola::NewsText)
public:
    // A message names no more than this many entries in all, a count of the
    // rest being one of them.
    static constexpr int MaxNames = 3;
    // A name is cut to this many characters and "…": a name of megabytes
    // would freeze the desktop's notification in its text layout.
    static constexpr qsizetype MaxNameChars = 64;
    // And the whole message to this many.
    static constexpr qsizetype MaxSummaryChars = 400;

    // What is known of a user who has just gone.
    using LastSeen = std::function<std::optional<Presence::Seen>(const Name& name)>;

    // "anna, bob and 4 more came online", the kinds joined by "; ", after
    // Back() when the server has just come back. Empty when there is no news.
    // The names show their control characters escaped, and the text never
    // starts with "-", so that the notify command cannot take it for an option.
    // One user who went, whose run `lastSeen` knows, "left after 2 h 10 min".
    static QString Summary(const std::vector<NewsItem>& news, bool serverBack = false,
                           const LastSeen& lastSeen = nullptr);
    // "2 h 10 min", "5 min".
    static QString Duration(qint64 seconds);
    // "2 h 10 min" or "at least 2 h 10 min", from `since` to `until`.
    static QString OnlineFor(const Presence::Since& since, qint64 until);
    // "Server not reachable since 18:41:25", in the locale's time format.
    static QString Offline(const QDateTime& since);
    static QString Back();
};

} // namespace kevrola
