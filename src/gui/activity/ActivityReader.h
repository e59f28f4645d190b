#pragma once

#include "core/ActivityRecord.h"
#include "gui/activity/ActivitySeries.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QTimeZone>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kevrola {

// Reads "activity.csv" once, on a thread of its own, and hands over its
// samples in batches as it goes, so the Activity tab fills while it reads.
// A line that is not a sample (cut short, garbage, a time before the one
// before it) is skipped and counted; the header is no sample and no damage.
class ActivityReader {
    Q_DECLARE_TR_FUNCTIONS(kevrola::ActivityReader)

public:
    // Longer than any line the monitor writes; a longer one is garbage and is
    // not kept while its end is looked for.
    static constexpr std::size_t MaxLineBytes = 64;

    struct Batch {
        std::vector<ActivitySample> samples;
        // The samples' local hours, so that the time zone is asked here and
        // not on the thread that draws; the first may go on with the last
        // hour of the batch before.
        std::vector<ActivitySeries::Hour> hours;
        qint64 skipped = 0; // in this batch
        bool done = false;
        QString error; // only in the last batch: why the file could not be read
    };
    // Called on the reader's thread, in order.
    using Deliver = std::function<void(std::unique_ptr<Batch>)>;

    ActivityReader(QString path, QTimeZone zone, Deliver deliver);
    // Stops the reading, within a slice, and waits for it.
    ~ActivityReader();
    ActivityReader(const ActivityReader&) = delete;
    ActivityReader& operator=(const ActivityReader&) = delete;

    void Start();

    // Cuts `bytes` into lines and samples as the reader does; `last` is the
    // latest time taken so far. Public for the tests of the damage rules.
    class Parser {
    public:
        void Feed(const char* bytes, std::size_t size, Batch& batch);
        // The end of the file: a last line without its break was cut short.
        void Finish(Batch& batch);

    private:
        void Line(std::string_view line, Batch& batch);

        std::string carry_;
        bool overlong_ = false;
        bool first_ = true;
        std::int64_t last_ = std::numeric_limits<std::int64_t>::min();
    };

private:
    void Run();

    QString path_;
    QTimeZone zone_;
    Deliver deliver_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> thread_;
};

} // namespace kevrola
