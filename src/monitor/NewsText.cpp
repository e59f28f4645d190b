#include "monitor/NewsText.h"

#include "monitor/LocalText.h"
#include "monitor/QtClock.h"
#include "net/VisibleText.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <string_view>

namespace kevrola {

namespace {

// Enough bytes for MaxNameChars characters of any encoding, so that a name of
// megabytes is not converted whole only to be cut.
constexpr std::size_t MaxNameBytes = static_cast<std::size_t>(NewsText::MaxNameChars) * 4 + 4;

} // namespace

QString NewsText::Duration(qint64 seconds) {
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60)
        return tr("%1 min").arg(minutes);
    return tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString NewsText::OnlineFor(const Presence::Since& since, qint64 until) {
    const QString duration = Duration(until - since.time);
    return since.atLeast ? tr("at least %1").arg(duration) : duration;
}

QString NewsText::Summary(const std::vector<NewsItem>& news, bool serverBack,
                          const LastSeen& lastSeen) {
    QStringList parts;
    if (serverBack)
        parts << Back();
    int budget = MaxNames;
    for (const NewsItem& item : news) {
        const int total = static_cast<int>(item.names.size());
        // A count takes the place of a name: six new users read "anna, bob and
        // 4 more", three entries.
        const int shown = total <= budget ? total : std::max(budget - 1, 0);
        budget = total <= budget ? budget - total : 0;
        QStringList entries;
        for (int i = 0; i < shown; ++i) {
            const Name& name = item.names[static_cast<std::size_t>(i)];
            // Shown as the Statistics window shows names, with nothing in them
            // that steers a terminal.
            entries << net::Visible(LocalText(std::string_view(name).substr(0, MaxNameBytes)),
                                    MaxNameChars);
        }
        if (shown < total)
            entries << tr("%1 more").arg(total - shown);
        QString list = entries.constLast();
        if (entries.size() > 1) {
            QString head = entries.constFirst();
            for (qsizetype i = 1; i + 1 < entries.size(); ++i)
                head = tr("%1, %2").arg(head, entries[i]);
            list = tr("%1 and %2").arg(head, entries.constLast());
        }
        switch (item.kind) {
        case NewsItem::Kind::Online:
            parts << (total == 1 ? tr("%1 is online") : tr("%1 are online")).arg(list);
            break;
        case NewsItem::Kind::CameOnline:
            parts << tr("%1 came online").arg(list);
            break;
        case NewsItem::Kind::WentOffline: {
            const std::optional<Presence::Seen> seen =
                total == 1 && shown == 1 && lastSeen ? lastSeen(item.names.front()) : std::nullopt;
            if (seen)
                parts << tr("%1 left after %2").arg(list, OnlineFor(seen->since, seen->lastSeen));
            else
                parts << tr("%1 went offline").arg(list);
            break;
        }
        case NewsItem::Kind::NewGames:
            parts << tr("new games: %1").arg(list);
            break;
        case NewsItem::Kind::GamesGone:
            parts << tr("games closed: %1").arg(list);
            break;
        }
    }
    QString text = net::Visible(parts.join(tr("; ")), MaxSummaryChars);
    // The notify command gets the text as its one argument and no "--" before
    // it: a name such as "-rf" would otherwise be read as its options.
    if (text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char(' '));
    return text;
}

QString NewsText::Offline(const QDateTime& since) {
    const QLocale locale = QLocale::system();
    return tr("Server not reachable since %1")
        .arg(locale.toString(since.time(), QtClock::TimeFormat(locale)));
}

QString NewsText::Back() {
    return tr("Server reachable again");
}

} // namespace kevrola
