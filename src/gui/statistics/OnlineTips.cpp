/*
 * Answers tooltip events over a memo view with how long the user named on the hovered line has
 * been online. `nameAt_` maps the line to a name, `Presence` gives the start of being online, and
 * `Text` formats it. `memo_` and `presence_` are `QPointer`s, so once either is gone the filter
 * lets every event through.
 */
#include "gui/statistics/OnlineTips.h"

#include "gui/memo/MemoView.h"
#include "monitor/NewsText.h"

#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>

namespace kevrola {

OnlineTips::OnlineTips(MemoView* memo, NameAt nameAt, const Presence* presence, QObject* parent)
    : QObject(parent), memo_(memo), nameAt_(std::move(nameAt)), presence_(presence) {
    // Mouse and help events land on the viewport of the scroll area, not on the memo itself.
    memo->viewport()->installEventFilter(this);
}

QString OnlineTips::Text(const Presence::Since& since, const QDateTime& now) {
    const QLocale locale;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(since.time).toLocalTime();
    // Only the time when it falls on the same local day as now, otherwise date and time; for
    // example, it gives "14:05" today but a full date for yesterday.
    const QString when = at.date() == now.toLocalTime().date()
                             ? locale.toString(at.time(), QLocale::ShortFormat)
                             : locale.toString(at, QLocale::ShortFormat);
    // The duration in seconds runs from the start to `now`.
    const QString duration = NewsText::Duration(now.toSecsSinceEpoch() - since.time);
    // When `atLeast` is set, the start is only a lower bound, so the duration leads the text.
    return since.atLeast ? tr("online at least %1, since %2").arg(duration, when)
                         : tr("online since %1 (%2)").arg(when, duration);
}

bool OnlineTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !memo_ || !presence_ || watched != memo_->viewport())
        return QObject::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    const auto name = nameAt_(memo_->LineAt(help->pos()));
    // On a line with no name, any tooltip is hidden and the event is still consumed.
    if (!name) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(),
                       Text(presence_->OnlineSince(*name), QDateTime::currentDateTime()),
                       memo_->viewport());
    return true;
}

} // namespace kevrola
