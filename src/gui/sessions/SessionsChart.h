#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace kevrola {

// A bar for each of the last days, as high as the time played that day (in
// local time). Drawn with the desktop's palette, in logical pixels, so it
// follows a dark desktop and scales with the screen.
class SessionsChart : public QWidget {
    Q_OBJECT
public:
    explicit SessionsChart(QWidget* parent = nullptr);

    // `bounds`: the days' starts and the start of the day after the last, one
    // more than `played`, which holds the seconds of each day.
    void Show(std::vector<std::int64_t> bounds, std::vector<std::int64_t> played);
    const std::vector<std::int64_t>& Played() const { return played_; }
    // "Mon 14.12.2026: 1 h 5 min" for the bar at `pos`; empty between bars.
    QString HoverText(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect PlotRect() const;
    // The seconds the axis goes up to: whole hours, at least one.
    std::int64_t Top() const;
    int DayAt(const QPoint& pos) const;

    std::vector<std::int64_t> bounds_;
    std::vector<std::int64_t> played_;
};

} // namespace kevrola
