#include "gui/SummaryLine.h"

#include "monitor/NewsText.h"

namespace kevrola {

QString CountsText(int users, int games) {
    return QStringLiteral("Users:%1 Games:%2").arg(users).arg(games);
}

void SummaryLine::ServerUnreachable(const QDateTime& since, const QString& reason) {
    offline_ = true;
    offlineText_ = NewsText::Offline(since);
    offlineReason_ = reason;
}

void SummaryLine::ServerBack() {
    offline_ = false;
}

QString SummaryLine::Text(int users, int games) const {
    return offline_ ? offlineText_ : CountsText(users, games);
}

} // namespace kevrola
