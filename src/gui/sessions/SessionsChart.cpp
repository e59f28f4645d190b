/*
 * Draws one bar per day from the seconds in `played_`, labels the days from the start times in
 * `bounds_`, and answers tooltip events with the day under the cursor. `Show` stores both vectors
 * and schedules a repaint. `paintEvent`, `DayAt` and `HoverText` all take their geometry from
 * `PlotRect` and their vertical scale from `Top`, so the drawn bars and the hit-testing agree. The
 * loops check the sizes of both vectors, so the two need not match exactly.
 */
#include "gui/sessions/SessionsChart.h"

#include "monitor/NewsText.h"
#include "monitor/QtClock.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <algorithm>

namespace kevrola {

namespace {

// Gives the calendar date in the local time zone, so a stored day start in epoch seconds is named
// by the local day it opens.
QDate LocalDate(std::int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time).toLocalTime().date();
}

} // namespace

SessionsChart::SessionsChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SessionsChart"));
    setMouseTracking(true);
}

QSize SessionsChart::sizeHint() const {
    const int line = fontMetrics().height();
    // 300 logical pixels wide by eight text lines tall, so the height scales with the font.
    return QSize(30 * 10, line * 8);
}

QSize SessionsChart::minimumSizeHint() const {
    const int line = fontMetrics().height();
    // At least four pixels per bar, plus room for an hour label, and five text lines tall.
    return QSize(30 * 4 + fontMetrics().horizontalAdvance(QStringLiteral("00 h")), line * 5);
}

void SessionsChart::Show(std::vector<std::int64_t> bounds, std::vector<std::int64_t> played) {
    bounds_ = std::move(bounds);
    played_ = std::move(played);
    update();
}

std::int64_t SessionsChart::Top() const {
    const std::int64_t most =
        played_.empty() ? 0 : *std::max_element(played_.begin(), played_.end());
    // Rounds the busiest day up to whole hours; for example, 5400 s becomes (5400 + 3599) / 3600 =
    // 2 hours, which is 7200. An empty or all-zero chart gives 3600, so the divisions by `top` and
    // `hours` in `paintEvent` never divide by zero.
    return std::max<std::int64_t>(1, (most + 3599) / 3600) * 3600;
}

QRect SessionsChart::PlotRect() const {
    const QFontMetrics metrics = fontMetrics();
    // The left margin fits the label "24 h" plus a 6 px gap.
    const int left = metrics.horizontalAdvance(tr("%1 h").arg(24)) + 6;
    const int top = metrics.height() / 2 + 2;
    // Width and height are kept at least 1, so `DayAt` and `paintEvent` never divide by zero on a
    // tiny widget; the space below is left for the date labels.
    return QRect(left, top, std::max(1, width() - left - 4),
                 std::max(1, height() - metrics.height() - top - 4));
}

int SessionsChart::DayAt(const QPoint& pos) const {
    const QRect plot = PlotRect();
    if (played_.empty() || !plot.contains(pos))
        return -1;
    // Maps the x offset into the plot proportionally onto the days, so a bar's side gaps count as
    // part of its day. For example, with a plot 300 wide, 30 days and an offset of 155, the day is
    // 155 * 30 / 300 = 15.
    return std::clamp(
        int(std::int64_t(pos.x() - plot.left()) * std::int64_t(played_.size()) / plot.width()), 0,
        int(played_.size()) - 1);
}

void SessionsChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = PlotRect();
    const QLocale locale;
    const QFontMetrics metrics = fontMetrics();
    const std::int64_t top = Top();
    const int hours = int(top / 3600);
    // A line at every hour, or every few where there are many.
    const int step = std::max(1, hours / 4);
    painter.setPen(palette().color(QPalette::Mid));
    for (int h = 0; h <= hours; h += step) {
        const int y = plot.bottom() - int(std::int64_t(plot.height()) * h / hours);
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    // Labels are drawn in a second pass so no gridline is painted over them; each is right-aligned
    // in the margin and centred on its line.
    painter.setPen(palette().color(QPalette::Text));
    for (int h = 0; h <= hours; h += step) {
        const int y = plot.bottom() - int(std::int64_t(plot.height()) * h / hours);
        painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tr("%1 h").arg(h));
    }
    if (played_.empty())
        return;
    // The slot width stays fractional so the bars share the plot evenly, without rounding errors
    // piling up.
    const double width = double(plot.width()) / double(played_.size());
    const QColor bar = palette().color(QPalette::Highlight);
    for (std::size_t day = 0; day < played_.size(); ++day) {
        const double height = double(plot.height()) * double(played_[day]) / double(top);
        // Each bar fills the middle 70% of its slot, with 15% gaps on each side, and is at least 1
        // px wide.
        const QRectF shape(plot.left() + width * double(day) + width * 0.15, plot.bottom() - height,
                           std::max(1.0, width * 0.7), height);
        if (played_[day] > 0)
            painter.fillRect(shape, bar);
    }
    // The first day, and every Monday after it, named under its bar: the
    // locale's date without its year.
    QString format = QtClock::DateFormat(locale);
    // Strips the year and the separators around it, so "dd.MM.yyyy" becomes "dd.MM" and "M/d/yy"
    // becomes "M/d".
    format.remove(QRegularExpression(QStringLiteral("[^dM]*y+[^dM]*")));
    int freeFrom = plot.left();
    // A label needs both the day's start in `bounds_` and a following bound, as well as a bar in
    // `played_`.
    for (std::size_t day = 0; day + 1 < bounds_.size() && day < played_.size(); ++day) {
        const QDate date = LocalDate(bounds_[day]);
        if (day != 0 && date.dayOfWeek() != 1)
            continue;
        const int x = plot.left() + int(width * double(day));
        const QString text = locale.toString(date, format);
        // A label that would start before the previous one ends, plus one average character, is
        // skipped rather than drawn over it.
        if (x < freeFrom)
            continue;
        painter.drawText(QPoint(x, plot.bottom() + 2 + metrics.ascent()), text);
        freeFrom = x + metrics.horizontalAdvance(text) + metrics.averageCharWidth();
    }
}

// Returns empty off the plot, on an empty chart, or when `bounds_` has no start for that day;
// unlike the axis labels, this date keeps its year.
QString SessionsChart::HoverText(const QPoint& pos) const {
    const int day = DayAt(pos);
    if (day < 0 || std::size_t(day) >= bounds_.size())
        return QString();
    const QLocale locale;
    const QDate date = LocalDate(bounds_[std::size_t(day)]);
    return tr("%1 %2: %3")
        .arg(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat),
             locale.toString(date, QtClock::DateFormat(locale)),
             NewsText::Duration(played_[std::size_t(day)]));
}

bool SessionsChart::event(QEvent* event) {
    // Tooltip events are answered here and consumed; when there is no text, any tooltip still
    // showing is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = HoverText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace kevrola
