#include "gui/activity/ActivityChart.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace kevrola {

namespace {

// The series' colours, lighter on a dark desktop so that they stand out from
// its dark base as the darker ones do from a light one.
bool Dark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}
QColor UsersColour(const QPalette& palette) {
    return Dark(palette) ? QColor(100, 170, 255) : QColor(0, 90, 200);
}
QColor GamesColour(const QPalette& palette) {
    return Dark(palette) ? QColor(255, 160, 60) : QColor(220, 110, 0);
}

// From the base colour towards `strong` by `share`, 0 to 1.
QColor Mix(const QColor& base, const QColor& strong, double share) {
    const auto channel = [share](int a, int b) { return int(a + (b - a) * share + 0.5); };
    return QColor(channel(base.red(), strong.red()), channel(base.green(), strong.green()),
                  channel(base.blue(), strong.blue()));
}

// The range's ends as the axis labels them: times for a day, dates beyond.
QString AxisText(std::int64_t time, std::int64_t span, const QLocale& locale) {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(time).toLocalTime();
    return span <= 86400 ? locale.toString(moment.time(), QLocale::ShortFormat)
                         : locale.toString(moment.date(), QLocale::ShortFormat);
}

} // namespace

ActivityChart::ActivityChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ActivityChart"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ActivityChart::Show(const std::vector<ActivitySample>* samples,
                         const std::vector<ActivitySeries::Hour>* hours, std::int64_t from,
                         std::int64_t to, std::int64_t maxGap) {
    samples_ = samples;
    hours_ = hours;
    from_ = from;
    to_ = to;
    maxGap_ = maxGap;
    Recompute();
}

void ActivityChart::SetView(View view) {
    view_ = view;
    Recompute();
}

void ActivityChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Recompute();
}

QRect ActivityChart::PlotRect() const {
    const QFontMetrics metrics(font());
    const int left = view_ == View::Week ? metrics.horizontalAdvance(QStringLiteral("Mon")) + 4
                                         : metrics.horizontalAdvance(QStringLiteral("00000")) + 4;
    const int top = view_ == View::Week ? 4 : metrics.height() / 2 + 2;
    return QRect(left, top, std::max(1, width() - left - 4),
                 std::max(1, height() - metrics.height() - top - 4));
}

void ActivityChart::Recompute() {
    static const std::vector<ActivitySample> none;
    static const std::vector<ActivitySeries::Hour> noHours;
    const std::vector<ActivitySample>& samples = samples_ ? *samples_ : none;
    if (view_ == View::Line) {
        columns_ = ActivitySeries::Columns(samples, from_, to_, PlotRect().width(), maxGap_);
        top_ = 1;
        for (const auto& c : columns_)
            if (c.known)
                top_ = std::max({top_, c.users, c.games});
    }
    // The busiest hour is named under either view.
    week_ = ActivitySeries::HoursOfWeek(hours_ ? *hours_ : noHours, from_, to_);
    update();
}

void ActivityChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = PlotRect();
    if (view_ == View::Line)
        PaintLine(painter, plot);
    else
        PaintWeek(painter, plot);
}

void ActivityChart::PaintLine(QPainter& painter, const QRect& plot) {
    const QLocale locale;
    painter.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i <= 4; ++i) {
        const int y = plot.bottom() - plot.height() * i / 4;
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(font());
    // Inside the widget, so that the top label is not cut off.
    const QRect yLabels(0, std::max(0, plot.top() - metrics.height() / 2), plot.left() - 3,
                        plot.height() + metrics.height() / 2);
    painter.drawText(yLabels, Qt::AlignRight | Qt::AlignTop, locale.toString(qRound64(top_)));
    painter.drawText(yLabels, Qt::AlignRight | Qt::AlignBottom, locale.toString(0));
    const QRect xLabels(plot.left(), plot.bottom() + 3, plot.width(), metrics.height());
    painter.drawText(xLabels, Qt::AlignLeft, AxisText(from_, to_ - from_, locale));
    painter.drawText(xLabels, Qt::AlignRight, AxisText(to_, to_ - from_, locale));

    painter.setRenderHint(QPainter::Antialiasing);
    auto y = [&](double value) { return plot.bottom() - value / top_ * plot.height(); };
    for (int series = 1; series >= 0; --series) {
        painter.setPen(QPen(series == 0 ? UsersColour(palette()) : GamesColour(palette()), 1.5));
        QPainterPath path;
        bool open = false;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const auto& column = columns_[c];
            if (!column.known) {
                open = false;
                continue;
            }
            const QPointF point(plot.left() + double(c) + 0.5,
                                y(series == 0 ? column.users : column.games));
            if (!open || column.gapBefore)
                path.moveTo(point);
            else
                path.lineTo(point);
            // A lone column is a dot, not nothing.
            const bool alone =
                (!open || column.gapBefore) &&
                (c + 1 >= columns_.size() || !columns_[c + 1].known || columns_[c + 1].gapBefore);
            if (alone)
                path.addEllipse(point, 1, 1);
            open = true;
        }
        painter.drawPath(path);
    }
}

void ActivityChart::PaintWeek(QPainter& painter, const QRect& plot) {
    const QLocale locale;
    const QFontMetrics metrics(font());
    double most = 0;
    for (int i = 0; i < 168; ++i)
        if (week_.known[std::size_t(i)])
            most = std::max(most, week_.users[std::size_t(i)]);
    const double cellWidth = double(plot.width()) / 24;
    const double cellHeight = double(plot.height()) / 7;
    painter.setPen(palette().color(QPalette::Text));
    for (int day = 0; day < 7; ++day) {
        const QRectF label(0, plot.top() + day * cellHeight, plot.left() - 3, cellHeight);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         locale.dayName(day + 1, QLocale::ShortFormat));
    }
    for (int hour = 0; hour < 24; hour += 6)
        painter.drawText(QRectF(plot.left() + hour * cellWidth, plot.bottom() + 3, cellWidth * 6,
                                metrics.height()),
                         Qt::AlignLeft, QString::number(hour));
    for (int i = 0; i < 168; ++i) {
        const QRectF cell(plot.left() + (i % 24) * cellWidth, plot.top() + (i / 24) * cellHeight,
                          cellWidth - 1, cellHeight - 1);
        if (!week_.known[std::size_t(i)]) {
            painter.fillRect(cell, palette().color(QPalette::Window));
            continue;
        }
        const double share = most > 0 ? week_.users[std::size_t(i)] / most : 0;
        painter.fillRect(
            cell, Mix(palette().color(QPalette::Base), UsersColour(palette()), 0.1 + 0.9 * share));
    }
    if (week_.busiest >= 0) {
        painter.setPen(QPen(GamesColour(palette()), 1.5));
        const int i = week_.busiest;
        painter.drawRect(QRectF(plot.left() + (i % 24) * cellWidth,
                                plot.top() + (i / 24) * cellHeight, cellWidth - 1, cellHeight - 1));
    }
}

QString ActivityChart::HoverText(const QPoint& pos) const {
    const QRect plot = PlotRect();
    if (!plot.contains(pos) || to_ <= from_)
        return QString();
    const QLocale locale;
    if (view_ == View::Week) {
        const int hour = std::clamp(int((pos.x() - plot.left()) * 24 / plot.width()), 0, 23);
        const int day = std::clamp(int((pos.y() - plot.top()) * 7 / plot.height()), 0, 6);
        const int i = day * 24 + hour;
        if (!week_.known[std::size_t(i)])
            return tr("%1: no polls").arg(ActivitySeries::HourText(i, locale));
        return tr("%1: %2 on average")
            .arg(ActivitySeries::HourText(i, locale),
                 locale.toString(qRound64(week_.users[std::size_t(i)])));
    }
    if (!samples_)
        return QString();
    const std::int64_t at =
        from_ + std::int64_t(double(to_ - from_) * (pos.x() - plot.left()) / plot.width());
    const ActivitySample* sample = ActivitySeries::Nearest(*samples_, at, from_, to_);
    // Nothing polled near the pointer: a gap says "not known", not a far-off count.
    if (!sample || std::llabs(sample->time - at) >
                       std::max<std::int64_t>(maxGap_, (to_ - from_) / plot.width()))
        return QString();
    return tr("%1\nusers: %2, games: %3")
        .arg(locale.toString(QDateTime::fromSecsSinceEpoch(sample->time).toLocalTime(),
                             QLocale::ShortFormat),
             locale.toString(sample->users), locale.toString(sample->games));
}

bool ActivityChart::event(QEvent* event) {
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
