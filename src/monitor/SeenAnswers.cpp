#include "monitor/SeenAnswers.h"

#include "core/ActivityRecord.h"
#include "monitor/NewsText.h"
#include "monitor/QtClock.h"

#include <QDateTime>
#include <QLocale>
#include <string_view>
#include <unordered_set>

namespace kevrola {

namespace {

QByteArray Time(qint64 t) {
    return QByteArray::fromStdString(UtcIsoTime(t));
}

QByteArray SinceText(const Presence::Since& since) {
    return Time(since.time) + (since.atLeast ? " at-least" : " exact");
}

QByteArray SeenLine(const Presence::Seen& seen) {
    return "seen " + Time(seen.lastSeen) + ' ' + SinceText(seen.since);
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

std::optional<Presence::Since> ParseSince(const QList<QByteArray>& words, qsizetype at) {
    if (words.size() != at + 2)
        return std::nullopt;
    const auto time = ParseUtcIsoTime(View(words[at]));
    const bool atLeast = words[at + 1] == "at-least";
    if (!time || (!atLeast && words[at + 1] != "exact"))
        return std::nullopt;
    return Presence::Since{*time, atLeast};
}

QString Stamp(qint64 t) {
    const QLocale locale;
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(t).toLocalTime();
    return locale.toString(moment.date(), QtClock::DateFormat(locale)) + u' ' +
           locale.toString(moment.time(), QtClock::TimeFormat(locale));
}

} // namespace

QList<QByteArray> SeenAnswers::Answer(const NameTable& users, const Presence& presence,
                                      const QList<QByteArray>& names) {
    // One pass over the roster for all the names asked, not one per name.
    std::unordered_set<std::string_view> asked;
    for (const QByteArray& name : names)
        asked.insert(View(name));
    std::unordered_set<std::string_view> on;
    for (const std::string_view user : users)
        if (asked.count(user) > 0)
            on.insert(user);
    QList<QByteArray> answers;
    for (const QByteArray& name : names) {
        if (on.count(View(name)) > 0)
            answers << "online " + SinceText(presence.OnlineSince(View(name)));
        else if (const auto seen = presence.LastSeen(View(name)))
            answers << SeenLine(*seen);
        else
            answers << QByteArray("none");
    }
    return answers;
}

QList<QByteArray>
SeenAnswers::FromRecord(const std::map<std::string, Presence::Seen, std::less<>>& record,
                        const QList<QByteArray>& names) {
    QList<QByteArray> answers;
    for (const QByteArray& name : names) {
        const auto it = record.find(View(name));
        answers << (it == record.end() ? QByteArray("none") : SeenLine(it->second));
    }
    return answers;
}

std::optional<QString> SeenAnswers::Words(const QString& name, const QByteArray& answer,
                                          qint64 now) {
    const QList<QByteArray> words = answer.split(' ');
    if (answer == "none")
        return tr("%1: not seen").arg(name);
    if (words.first() == "online") {
        const auto since = ParseSince(words, 1);
        if (!since)
            return std::nullopt;
        return since->atLeast
                   ? tr("%1: online at least %2, since %3")
                         .arg(name, NewsText::Duration(now - since->time), Stamp(since->time))
                   : tr("%1: online since %2 (%3)")
                         .arg(name, Stamp(since->time), NewsText::Duration(now - since->time));
    }
    if (words.first() == "seen" && words.size() == 4) {
        const auto last = ParseUtcIsoTime(View(words[1]));
        const auto since = ParseSince(words, 2);
        if (!last || !since)
            return std::nullopt;
        return tr("%1: last seen %2 (online %3)")
            .arg(name, Stamp(*last), NewsText::OnlineFor(*since, *last));
    }
    return std::nullopt;
}

} // namespace kevrola
