#include "gui/activity/ActivityReader.h"

#include "monitor/DataFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <utility>

namespace kevrola {

namespace {

constexpr qint64 SliceBytes = qint64(1) << 20;
// How often the samples found so far go out: often enough that the chart
// grows while it is read, seldom enough that the window is not flooded.
constexpr qint64 DeliverEveryMs = 50;

} // namespace

void ActivityReader::Parser::Line(std::string_view line, Batch& batch) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const bool first = std::exchange(first_, false);
    if (first && line == ActivityHeader.substr(0, ActivityHeader.size() - 1))
        return;
    const std::optional<ActivitySample> sample = ParseActivityLine(line);
    // Time never runs backwards in a file that only one monitor appends to;
    // a line that says it does was not written by the poll it claims.
    if (!sample || sample->time < last_) {
        ++batch.skipped;
        return;
    }
    last_ = sample->time;
    batch.samples.push_back(*sample);
}

void ActivityReader::Parser::Feed(const char* bytes, std::size_t size, Batch& batch) {
    const char* end = bytes + size;
    while (bytes < end) {
        const char* brk =
            static_cast<const char*>(std::memchr(bytes, '\n', std::size_t(end - bytes)));
        const char* stop = brk ? brk : end;
        if (!overlong_) {
            if (carry_.empty() && brk) {
                Line(std::string_view(bytes, std::size_t(stop - bytes)), batch);
            } else {
                carry_.append(bytes, std::size_t(stop - bytes));
                if (carry_.size() > MaxLineBytes) {
                    carry_.clear();
                    overlong_ = true;
                } else if (brk) {
                    Line(carry_, batch);
                    carry_.clear();
                }
            }
        }
        if (brk && overlong_) {
            overlong_ = false;
            first_ = false;
            ++batch.skipped;
        }
        bytes = brk ? brk + 1 : end;
    }
}

void ActivityReader::Parser::Finish(Batch& batch) {
    if (overlong_ || !carry_.empty()) {
        first_ = false;
        ++batch.skipped;
    }
    carry_.clear();
    overlong_ = false;
}

ActivityReader::ActivityReader(QString path, QTimeZone zone, Deliver deliver)
    : path_(std::move(path)), zone_(std::move(zone)), deliver_(std::move(deliver)) {}

ActivityReader::~ActivityReader() {
    stop_ = true;
    if (thread_)
        thread_->wait();
}

void ActivityReader::Start() {
    thread_.reset(QThread::create([this] { Run(); }));
    thread_->setObjectName(QStringLiteral("activity"));
    thread_->start();
}

void ActivityReader::Run() {
    auto batch = std::make_unique<Batch>();
    QFile file(path_);
    QString why;
    // Only a regular file: a pipe another process fills would hold the reader, and the window
    // that waits for it, for good.
    if (!DataFolder::OpenRegular(path_, FileAccess::Read, file, &why, QIODevice::Unbuffered)) {
        // No file yet is a record with no polls in it.
        if (QFileInfo::exists(path_) || QFileInfo(path_).isSymLink())
            batch->error = tr("Cannot open file %1: %2").arg(path_, why);
        batch->done = true;
        deliver_(std::move(batch));
        return;
    }
    Parser parser;
    auto send = [this](std::unique_ptr<Batch> done) {
        ActivitySeries::AddHours(done->hours, done->samples.data(),
                                 done->samples.data() + done->samples.size(), zone_);
        deliver_(std::move(done));
    };
    QByteArray slice(int(SliceBytes), Qt::Uninitialized);
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    while (!stop_) {
        const qint64 got = file.read(slice.data(), slice.size());
        if (got < 0)
            batch->error = tr("Cannot read file %1: %2").arg(path_, file.errorString());
        if (got <= 0)
            break;
        parser.Feed(slice.constData(), std::size_t(got), *batch);
        if (sinceDelivery.elapsed() >= DeliverEveryMs) {
            send(std::exchange(batch, std::make_unique<Batch>()));
            sinceDelivery.restart();
        }
    }
    if (stop_)
        return;
    parser.Finish(*batch);
    batch->done = true;
    send(std::move(batch));
}

} // namespace kevrola
