#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kevrola {

// Reads a file once, on a thread of its own, a slice at a time, and reports
// where its lines start; it keeps nothing of the text. Lines are cut as
// LineSplitter cuts them.
class LogIndexer {
    Q_DECLARE_TR_FUNCTIONS(kevrola::LogIndexer)

public:
    static constexpr qint64 DefaultSliceBytes = qint64(1) << 20;
    // Bytes kept from each end of what was read, to tell later whether the file
    // on disk is still the one that was read.
    static constexpr qint64 EdgeBytes = 64;

    struct Batch {
        std::vector<std::uint64_t> starts;
        // Where the last line given so far ends, its break included.
        std::uint64_t end = 0;
        bool done = false;
        // The rest only in the last batch.
        qint64 nulAt = -1; // where a NUL byte ended the text
        QString error;     // why the file could not be read to its end
        qint64 read = 0;   // bytes read
        QByteArray head;   // the first EdgeBytes of them
        QByteArray tail;   // and the last
    };
    // Called on the indexer's thread, in order.
    using Deliver = std::function<void(std::unique_ptr<Batch>)>;

    struct Options {
        qint64 sliceBytes = DefaultSliceBytes;
        // A rest between two slices (tests, to watch the index grow).
        std::chrono::milliseconds pause{0};
    };

    // Reads `path` up to `limit` bytes.
    LogIndexer(QString path, qint64 limit, Options options, Deliver deliver);
    // Stops the reading, within a slice, and waits for it.
    ~LogIndexer();
    LogIndexer(const LogIndexer&) = delete;
    LogIndexer& operator=(const LogIndexer&) = delete;

    void Start();

private:
    void Run();

    QString path_;
    qint64 limit_;
    Options options_;
    Deliver deliver_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> thread_;
};

} // namespace kevrola
