#include "gui/lines/LogIndexer.h"

#include "core/LineSplitter.h"
#include "monitor/DataFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <utility>

namespace kevrola {

namespace {

// How often the lines found so far go out, so that they appear as the index
// grows without a message per slice.
constexpr qint64 DeliverEveryMs = 20;
constexpr std::size_t DeliverEveryLines = 1 << 16;

} // namespace

LogIndexer::LogIndexer(QString path, qint64 limit, Options options, Deliver deliver)
    : path_(std::move(path)), limit_(limit), options_(options), deliver_(std::move(deliver)) {
    options_.sliceBytes = std::max<qint64>(1, options_.sliceBytes);
}

LogIndexer::~LogIndexer() {
    stop_ = true;
    if (thread_)
        thread_->wait();
}

void LogIndexer::Start() {
    thread_.reset(QThread::create([this] { Run(); }));
    thread_->start();
}

void LogIndexer::Run() {
    auto batch = std::make_unique<Batch>();
    QFile file(path_);
    QString why;
    // What is there now is read only if it is still a regular file: a pipe put in its place
    // would hold the reader for good.
    if (!DataFolder::OpenRegular(path_, FileAccess::Read, file, &why, QIODevice::Unbuffered)) {
        batch->error = why;
        batch->done = true;
        deliver_(std::move(batch));
        return;
    }
    LineSplitter splitter;
    auto add = [&](std::uint64_t start, std::size_t) { batch->starts.push_back(start); };
    QByteArray slice(int(std::min<qint64>(options_.sliceBytes, 1 << 30)), Qt::Uninitialized);
    QByteArray head;
    QByteArray tail;
    qint64 read = 0;
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    while (read < limit_ && !stop_) {
        const qint64 want = std::min<qint64>(slice.size(), limit_ - read);
        const qint64 got = file.read(slice.data(), want);
        if (got <= 0) {
            // Cut short, or a read error: what came stands, and the rest is
            // not made up.
            batch->error = got < 0 ? file.errorString() : tr("the file ended at byte %1").arg(read);
            break;
        }
        if (head.size() < EdgeBytes)
            head.append(slice.constData(), std::min<qint64>(got, EdgeBytes - head.size()));
        tail.append(slice.constData() + std::max<qint64>(0, got - EdgeBytes),
                    std::min<qint64>(got, EdgeBytes));
        if (tail.size() > EdgeBytes)
            tail.remove(0, tail.size() - EdgeBytes);
        read += got;
        const bool more = splitter.Feed(slice.constData(), std::size_t(got), add);
        if (!more) {
            batch->nulAt = qint64(splitter.Consumed());
            break;
        }
        if (batch->starts.size() >= DeliverEveryLines ||
            sinceDelivery.elapsed() >= DeliverEveryMs) {
            batch->end = splitter.LineStart();
            deliver_(std::exchange(batch, std::make_unique<Batch>()));
            sinceDelivery.restart();
        }
        if (options_.pause.count() > 0)
            QThread::msleep(static_cast<unsigned long>(options_.pause.count()));
    }
    if (stop_)
        return;
    splitter.Finish(add);
    batch->end = splitter.LineStart();
    batch->done = true;
    batch->read = read;
    batch->head = std::move(head);
    batch->tail = std::move(tail);
    deliver_(std::move(batch));
}

} // namespace kevrola
