#include "gui/activity/ActivityPanel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <limits>

namespace kevrola {

namespace {

constexpr int RedrawEveryMs = 100;

} // namespace

ActivityPanel::ActivityPanel(const QString& path, std::chrono::seconds interval, QWidget* parent)
    : QWidget(parent), maxGap_(2 * std::max<std::int64_t>(1, interval.count())),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }), zone_(QTimeZone::systemTimeZone()),
      range_(new QComboBox(this)), view_(new QComboBox(this)), chart_(new ActivityChart(this)),
      busiest_(new QLabel(this)), note_(new QLabel(this)), record_(new QLabel(this)),
      redraw_(new QTimer(this)) {
    setObjectName(QStringLiteral("ActivityPanel"));
    range_->setObjectName(QStringLiteral("ActivityRange"));
    view_->setObjectName(QStringLiteral("ActivityView"));
    range_->addItems({tr("Last 24 hours"), tr("Last 7 days"), tr("Last 30 days"), tr("All")});
    view_->addItems({tr("Chart"), tr("Best time")});
    busiest_->setObjectName(QStringLiteral("ActivityBusiest"));
    note_->setObjectName(QStringLiteral("ActivityNote"));
    record_->setObjectName(QStringLiteral("ActivityRecord"));
    busiest_->setWordWrap(true);
    note_->setText(tr("Reading activity.csv…"));
    redraw_->setSingleShot(true);
    redraw_->setInterval(RedrawEveryMs);
    connect(redraw_, &QTimer::timeout, this, &ActivityPanel::Redraw);
    connect(range_, &QComboBox::currentIndexChanged, this, [this](int index) {
        Redraw();
        emit rangeChanged(Range(index));
    });
    connect(view_, &QComboBox::currentIndexChanged, this, [this](int index) {
        chart_->SetView(index == 1 ? ActivityChart::View::Week : ActivityChart::View::Line);
    });

    // A window made without a monitor (tests) has no file to read.
    if (path.isEmpty()) {
        Redraw();
        return;
    }
    // One poll a minute takes some 27 bytes of the file: sized once, so that
    // a growing table is not copied on the window's thread.
    samples_.reserve(
        std::size_t(std::min<qint64>(QFileInfo(path).size() / 26 + 1024, qint64(1) << 26)));
    reader_ = std::make_unique<ActivityReader>(
        path, zone_,
        [self = QPointer<ActivityPanel>(this)](std::unique_ptr<ActivityReader::Batch> batch) {
            // The reader is stopped before the tab goes, so `self` outlives
            // every batch; the pointer guards the queue after that.
            QMetaObject::invokeMethod(
                self.data(),
                [self, batch = std::shared_ptr<ActivityReader::Batch>(std::move(batch))]() mutable {
                    if (self)
                        self->Take(std::make_unique<ActivityReader::Batch>(std::move(*batch)));
                },
                Qt::QueuedConnection);
        });
    reader_->Start();
}

ActivityPanel::~ActivityPanel() {
    reader_.reset();
}

void ActivityPanel::SetRange(Range range) {
    range_->setCurrentIndex(int(range));
}

void ActivityPanel::NoteBest(const ActivitySample* begin, const ActivitySample* end) {
    for (const ActivitySample* s = begin; s != end; ++s)
        if (!best_ || s->users > best_->users)
            best_ = *s;
}

void ActivityPanel::Append(const ActivitySample* begin, const ActivitySample* end) {
    NoteBest(begin, end);
    const std::size_t at = samples_.size();
    samples_.insert(samples_.end(), begin, end);
    ActivitySeries::AddHours(hours_, samples_.data() + at, samples_.data() + samples_.size(),
                             zone_);
}

void ActivityPanel::AppendHours(const std::vector<ActivitySeries::Hour>& hours) {
    auto from = hours.begin();
    if (from != hours.end() && !hours_.empty() && hours_.back().start == from->start) {
        hours_.back().count += from->count;
        hours_.back().users += from->users;
        ++from;
    }
    hours_.insert(hours_.end(), from, hours.end());
}

void ActivityPanel::Take(std::unique_ptr<ActivityReader::Batch> batch) {
    if (!reader_)
        return;
    skipped_ += batch->skipped;
    NoteBest(batch->samples.data(), batch->samples.data() + batch->samples.size());
    samples_.insert(samples_.end(), batch->samples.begin(), batch->samples.end());
    AppendHours(batch->hours);
    if (!batch->done) {
        Refresh();
        return;
    }
    error_ = batch->error;
    reader_.reset();
    // Polls of this run that the file already held are in it once.
    const std::int64_t last =
        samples_.empty() ? std::numeric_limits<std::int64_t>::min() : samples_.back().time;
    auto fresh = std::find_if(waiting_.begin(), waiting_.end(),
                              [last](const ActivitySample& s) { return s.time > last; });
    Append(waiting_.data() + (fresh - waiting_.begin()), waiting_.data() + waiting_.size());
    waiting_.clear();
    waiting_.shrink_to_fit();
    Redraw();
    emit read();
}

void ActivityPanel::Add(const ActivitySample& sample) {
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

void ActivityPanel::Refresh() {
    if (!redraw_->isActive())
        redraw_->start();
}

void ActivityPanel::Redraw() {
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
        from = samples_.empty() ? now - 86400 : std::min(samples_.front().time, now - 3600);
        break;
    }
    chart_->Show(&samples_, &hours_, from, now + 1, maxGap_);
    busiest_->setText(ActivitySeries::BusiestText(chart_->WeekHours(), QLocale()));
    const QLocale locale;
    record_->setText(best_ ? ActivitySeries::RecordText(*best_, locale) : QString());
    QString note = reader_
                       ? tr("Reading activity.csv…")
                       : tr("%1 polls recorded").arg(locale.toString(qlonglong(samples_.size())));
    if (skipped_ > 0)
        note += tr("; damaged lines skipped: %1").arg(locale.toString(skipped_));
    if (!error_.isEmpty())
        note = error_;
    note_->setText(note);
    note_->setToolTip(note);
    Layout();
}

void ActivityPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void ActivityPanel::Layout() {
    const int w = width();
    const int h = height();
    const int row = range_->sizeHint().height();
    const int line = fontMetrics().height();
    range_->setGeometry(2, 2, w / 2 - 3, row);
    view_->setGeometry(w / 2 + 1, 2, w - w / 2 - 3, row);
    const int noteTop = h - line - 2;
    const int recordTop = noteTop - line;
    // The busiest hour takes a second line only where it needs one.
    const int busiestLines = busiest_->heightForWidth(w - 8) > line ? 2 : 1;
    const int busiestTop = recordTop - busiestLines * line - 2;
    chart_->setGeometry(0, row + 4, w, std::max(20, busiestTop - row - 6));
    busiest_->setGeometry(4, busiestTop, w - 8, busiestLines * line);
    record_->setGeometry(4, recordTop, w - 8, line);
    note_->setGeometry(4, noteTop, w - 8, line);
}

} // namespace kevrola
