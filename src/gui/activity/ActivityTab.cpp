/*
 * Shows the activity chart and the busiest hour: the constructor starts an ActivityReader on the
 * file and takes its batches on the window's thread through a queued call. While reader_ is set,
 * live samples from Add wait in waiting_; once the last batch is in, only those newer than the
 * file's last sample are appended. Refresh throttles redraws through a single-shot timer while
 * reads and polls come in, and Redraw turns the chosen range into times and hands the samples and
 * hour tallies to the chart.
 */
#include "gui/activity/ActivityTab.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <limits>

namespace kevrola {

namespace {

// Batches and polls that arrive within this time share one redraw.
constexpr int RedrawEveryMs = 100;

} // namespace

ActivityTab::ActivityTab(const QString& path, std::chrono::seconds interval, QWidget* parent)
    : QWidget(parent), maxGap_(2 * std::max<std::int64_t>(1, interval.count())),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }), zone_(QTimeZone::systemTimeZone()),
      range_(new QComboBox(this)), view_(new QComboBox(this)), chart_(new ActivityChart(this)),
      busiest_(new QLabel(this)), note_(new QLabel(this)), redraw_(new QTimer(this)) {
    setObjectName(QStringLiteral("ActivityTab"));
    range_->setObjectName(QStringLiteral("ActivityRange"));
    view_->setObjectName(QStringLiteral("ActivityView"));
    range_->addItems({tr("Last 24 hours"), tr("Last 7 days"), tr("Last 30 days"), tr("All")});
    view_->addItems({tr("Chart"), tr("Best time")});
    busiest_->setObjectName(QStringLiteral("ActivityBusiest"));
    note_->setObjectName(QStringLiteral("ActivityNote"));
    busiest_->setWordWrap(true);
    note_->setText(tr("Reading activity.csv…"));
    redraw_->setSingleShot(true);
    redraw_->setInterval(RedrawEveryMs);
    connect(redraw_, &QTimer::timeout, this, &ActivityTab::Redraw);
    connect(range_, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
    // Index 1, "Best time", shows the week view; anything else shows the line.
    connect(view_, &QComboBox::currentIndexChanged, this, [this](int index) {
        chart_->SetView(index == 1 ? ActivityChart::View::Week : ActivityChart::View::Line);
    });

    // A window made without a monitor (tests) has no file to read.
    if (path.isEmpty()) {
        // Draws the empty chart at once; with reader_ null, Add appends directly.
        Redraw();
        return;
    }
    // One poll a minute takes some 27 bytes of the file: sized once, so that
    // a growing table is not copied on the window's thread.
    samples_.reserve(
        std::size_t(std::min<qint64>(QFileInfo(path).size() / 26 + 1024, qint64(1) << 26)));
    reader_ = std::make_unique<ActivityReader>(
        path, zone_,
        [self = QPointer<ActivityTab>(this)](std::unique_ptr<ActivityReader::Batch> batch) {
            // The reader is stopped before the tab goes, so `self` outlives
            // every batch; the pointer guards the queue after that.
            QMetaObject::invokeMethod(
                self.data(),
                [self, batch = std::shared_ptr<ActivityReader::Batch>(std::move(batch))]() mutable {
                    // A batch that arrives after the tab is gone is dropped.
                    if (self)
                        self->Take(std::make_unique<ActivityReader::Batch>(std::move(*batch)));
                },
                Qt::QueuedConnection);
        });
    reader_->Start();
}

ActivityTab::~ActivityTab() {
    // Reset first, so the reader's destructor stops and joins its thread while the members it
    // delivers to still exist.
    reader_.reset();
}

void ActivityTab::SetRange(Range range) {
    range_->setCurrentIndex(int(range));
}

void ActivityTab::Append(const ActivitySample* begin, const ActivitySample* end) {
    // Only the newly appended tail goes to AddHours, which goes on from the hours already held.
    const std::size_t at = samples_.size();
    samples_.insert(samples_.end(), begin, end);
    ActivitySeries::AddHours(hours_, samples_.data() + at, samples_.data() + samples_.size(),
                             zone_);
}

void ActivityTab::AppendHours(const std::vector<ActivitySeries::Hour>& hours) {
    auto from = hours.begin();
    // A batch may begin within the hour the last batch ended in; that hour is merged rather than
    // listed twice.
    if (from != hours.end() && !hours_.empty() && hours_.back().start == from->start) {
        hours_.back().count += from->count;
        hours_.back().users += from->users;
        ++from;
    }
    hours_.insert(hours_.end(), from, hours.end());
}

void ActivityTab::Take(std::unique_ptr<ActivityReader::Batch> batch) {
    // Once the last batch has reset reader_, nothing more is taken.
    if (!reader_)
        return;
    skipped_ += batch->skipped;
    samples_.insert(samples_.end(), batch->samples.begin(), batch->samples.end());
    AppendHours(batch->hours);
    if (!batch->done) {
        // Mid-read batches only schedule a redraw, so a fast read is not redrawn for each batch.
        Refresh();
        return;
    }
    error_ = batch->error;
    // Ends the reading phase; from here Add appends directly.
    reader_.reset();
    // Polls of this run that the file already held are in it once.
    const std::int64_t last =
        samples_.empty() ? std::numeric_limits<std::int64_t>::min() : samples_.back().time;
    // Live polls the file already held are dropped: the first one newer than the file's last
    // sample, and all after it, are kept.
    auto fresh = std::find_if(waiting_.begin(), waiting_.end(),
                              [last](const ActivitySample& s) { return s.time > last; });
    Append(waiting_.data() + (fresh - waiting_.begin()), waiting_.data() + waiting_.size());
    waiting_.clear();
    // shrink_to_fit frees the waiting buffer, which is no longer used.
    waiting_.shrink_to_fit();
    Redraw();
    emit read();
}

void ActivityTab::Add(const ActivitySample& sample) {
    if (reader_) {
        waiting_.push_back(sample);
        return;
    }
    // A clock set back makes no line go backwards.
    if (!samples_.empty() && sample.time <= samples_.back().time)
        return;
    Append(&sample, &sample + 1);
    Refresh();
}

void ActivityTab::Refresh() {
    // Not restarted while running, so a steady stream of samples still redraws every 100 ms rather
    // than being put off.
    if (!redraw_->isActive())
        redraw_->start();
}

void ActivityTab::Redraw() {
    // Stops a pending timer so a direct call is not followed by a second redraw.
    redraw_->stop();
    const std::int64_t now = now_();
    std::int64_t from = 0;
    switch (Range(range_->currentIndex())) {
    case Range::Day:
        from = now - 86400;
        break;
    case Range::Week:
        from = now - 7 * 86400;
        break;
    case Range::Month:
        from = now - 30 * 86400;
        break;
    case Range::All:
        // All starts at the first sample, but at least an hour back; with no samples it shows a
        // day.
        from = samples_.empty() ? now - 86400 : std::min(samples_.front().time, now - 3600);
        break;
    }
    // `now + 1` keeps a sample taken this second inside the half-open range.
    chart_->Show(&samples_, &hours_, from, now + 1, maxGap_);
    busiest_->setText(ActivitySeries::BusiestText(chart_->WeekHours(), QLocale()));
    const QLocale locale;
    QString note = reader_
                       ? tr("Reading activity.csv…")
                       : tr("%1 polls recorded").arg(locale.toString(qlonglong(samples_.size())));
    if (skipped_ > 0)
        note += tr("; damaged lines skipped: %1").arg(locale.toString(skipped_));
    // A read error replaces the whole note.
    if (!error_.isEmpty())
        note = error_;
    note_->setText(note);
    note_->setToolTip(note);
}

void ActivityTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int row = range_->sizeHint().height();
    const int line = fontMetrics().height();
    // Combo boxes share the top row; the note sits at the bottom, the busiest text two lines above
    // it, and the chart takes the rest, at least 20 high.
    range_->setGeometry(2, 2, w / 2 - 3, row);
    view_->setGeometry(w / 2 + 1, 2, w - w / 2 - 3, row);
    const int noteTop = h - line - 2;
    const int busiestTop = noteTop - 2 * line - 2;
    chart_->setGeometry(0, row + 4, w, std::max(20, busiestTop - row - 6));
    busiest_->setGeometry(4, busiestTop, w - 8, 2 * line);
    note_->setGeometry(4, noteTop, w - 8, line);
}

} // namespace kevrola
