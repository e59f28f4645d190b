#pragma once

#include "core/ActivityRecord.h"
#include "gui/activity/ActivitySeries.h"

#include <QWidget>
#include <vector>

namespace kevrola {

// The Activity tab's drawing: users (and games, in a second colour) over
// time as a line with gaps where nothing was polled, or the hours of the week
// shaded by how many were on. It draws the samples it is pointed at; working
// out what to draw happens once per change, not once per paint.
class ActivityChart : public QWidget {
    Q_OBJECT
public:
    enum class View { Line, Week };

    explicit ActivityChart(QWidget* parent = nullptr);

    // `samples` must outlive the chart; the range is [from, to) in seconds
    // since the epoch. Gaps are what is longer than `maxGap` seconds.
    void Show(const std::vector<ActivitySample>* samples,
              const std::vector<ActivitySeries::Hour>* hours, std::int64_t from, std::int64_t to,
              std::int64_t maxGap);
    void SetView(View view);
    View CurrentView() const { return view_; }
    const ActivitySeries::Week& WeekHours() const { return week_; }
    const std::vector<ActivitySeries::Column>& LineColumns() const { return columns_; }
    // The text the pointer shows at `pos`; empty where there is nothing.
    QString HoverText(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Recompute();
    QRect PlotRect() const;
    void PaintLine(class QPainter& painter, const QRect& plot);
    void PaintWeek(class QPainter& painter, const QRect& plot);

    const std::vector<ActivitySample>* samples_ = nullptr;
    const std::vector<ActivitySeries::Hour>* hours_ = nullptr;
    std::int64_t from_ = 0;
    std::int64_t to_ = 0;
    std::int64_t maxGap_ = 120;
    View view_ = View::Line;
    std::vector<ActivitySeries::Column> columns_;
    ActivitySeries::Week week_;
    double top_ = 1;
};

} // namespace kevrola
