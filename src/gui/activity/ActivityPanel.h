#pragma once

#include "core/ActivityRecord.h"
#include "gui/activity/ActivityChart.h"
#include "gui/activity/ActivityReader.h"
#include "gui/activity/ActivitySeries.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kevrola {

// What the Activity window shows: how many were on over a range the user
// picks, when in the week the server is busiest, and the most ever on at
// once. "activity.csv" is read on a thread of its own; the panel is usable at
// once and fills as it reads, and polls that complete meanwhile wait and
// follow, so the samples stay in time order.
class ActivityPanel : public QWidget {
    Q_OBJECT
public:
    enum class Range { Day, Week, Month, All };

    // Gaps are what is longer than two `interval`s.
    ActivityPanel(const QString& path, std::chrono::seconds interval, QWidget* parent = nullptr);
    ~ActivityPanel() override;

    // A completed poll's sample, live.
    void Add(const ActivitySample& sample);
    void SetRange(Range range);
    Range CurrentRange() const { return Range(range_->currentIndex()); }
    // The end of the ranges that count back from now (tests).
    void SetNow(std::function<std::int64_t()> now) { now_ = std::move(now); }

    bool Read() const { return !reader_; }
    qint64 Skipped() const { return skipped_; }
    const std::vector<ActivitySample>& Samples() const { return samples_; }
    ActivityChart* Chart() const { return chart_; }
    QLabel* Busiest() const { return busiest_; }
    QLabel* Note() const { return note_; }
    // "most ever: 1,581 users, 14.12.2026 20:05"; empty before any poll.
    QLabel* Record() const { return record_; }
    QComboBox* RangeBox() const { return range_; }
    QComboBox* ViewBox() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The whole file has been read.
    void read();
    // The user picked another range.
    void rangeChanged(kevrola::ActivityPanel::Range range);

private:
    void Take(std::unique_ptr<ActivityReader::Batch> batch);
    void Append(const ActivitySample* begin, const ActivitySample* end);
    // Keeps the most users ever polled, the first time they were that many.
    void NoteBest(const ActivitySample* begin, const ActivitySample* end);
    // The hours of samples just appended, from the reader.
    void AppendHours(const std::vector<ActivitySeries::Hour>& hours);
    // Points the chart at the range as of now; while the file is still being
    // read, no more often than every RedrawEveryMs.
    void Refresh();
    void Redraw();
    // Places the boxes, the chart and the lines under it for the panel's size.
    void Layout();

    std::vector<ActivitySample> samples_;
    std::vector<ActivitySeries::Hour> hours_;
    std::vector<ActivitySample> waiting_;
    std::unique_ptr<ActivityReader> reader_;
    qint64 skipped_ = 0;
    QString error_;
    std::int64_t maxGap_;
    std::function<std::int64_t()> now_;
    QTimeZone zone_;
    QComboBox* range_;
    QComboBox* view_;
    ActivityChart* chart_;
    QLabel* busiest_;
    QLabel* note_;
    QLabel* record_;
    QTimer* redraw_;
    std::optional<ActivitySample> best_;
};

} // namespace kevrola
