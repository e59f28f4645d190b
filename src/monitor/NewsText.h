#pragma once

#include "core/News.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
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

    // "anna, bob and 4 more came online", the kinds joined by "; ", after
    // Back() when the server has just come back. Empty when there is no news.
    static QString Summary(const std::vector<NewsItem>& news, bool serverBack = false);
    // "Server not reachable since 18:41:25", in the locale's time format.
    static QString Offline(const QDateTime& since);
    static QString Back();
};

} // namespace kevrola
