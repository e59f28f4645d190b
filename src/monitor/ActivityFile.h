#pragma once

#include "core/ActivityRecord.h"
#include "monitor/DataFolder.h"

#include <QObject>
#include <QString>
#include <functional>

namespace kevrola {

class Monitor;

// "activity.csv": one line for every poll that completes, none for a poll that
// failed or a time the server could not be reached, so that a reader sees a
// gap where nothing was known. Lines are only ever appended.
class ActivityFile : public QObject {
    Q_OBJECT
public:
    // Seconds since the epoch.
    using TimeSource = std::function<qint64()>;

    explicit ActivityFile(Monitor* monitor, QObject* parent = nullptr);

    QString Path() const { return path_; }
    void SetTimeSource(TimeSource now) { now_ = std::move(now); }

    // Appends the sample, after the header when the file is new. False, with
    // the reason in LastError(), when the file cannot take it.
    bool Append(const ActivitySample& sample);
    QString LastError() const { return lastError_; }

signals:
    // A completed poll's sample, written or not.
    void sampleAdded(const kevrola::ActivitySample& sample);
    // The file could not take a line: said once, until it has taken one again.
    void writeFailed(const QString& message);

private:
    void PollCompleted();

    Monitor* monitor_;
    DataFolder folder_;
    QString path_;
    TimeSource now_;
    QString lastError_;
    bool failing_ = false;
};

} // namespace kevrola

Q_DECLARE_METATYPE(kevrola::ActivitySample)
