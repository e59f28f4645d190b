#include "monitor/ActivityFile.h"

#include "core/DataFiles.h"
#include "monitor/Monitor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <utility>

namespace kevrola {

ActivityFile::ActivityFile(Monitor* monitor, QObject* parent)
    : QObject(parent), monitor_(monitor), folder_(monitor->Folder()),
      path_(folder_.QtFilePath(ActivityFileName)),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }) {
    connect(monitor_, &Monitor::initialPollCompleted, this, &ActivityFile::PollCompleted);
    connect(monitor_, &Monitor::periodicPollCompleted, this, &ActivityFile::PollCompleted);
}

void ActivityFile::PollCompleted() {
    const RosterState& state = monitor_->State();
    const ActivitySample sample{now_(), state.UserCount, state.GameCount};
    if (Append(sample))
        failing_ = false;
    else if (!std::exchange(failing_, true))
        emit writeFailed(lastError_);
    emit sampleAdded(sample);
}

bool ActivityFile::Append(const ActivitySample& sample) {
    QFile file(path_);
    QString why;
    if (!folder_.Open(ActivityFileName, FileAccess::ReadAppend, file, &why)) {
        lastError_ =
            tr("Cannot open file %1 for appending: %2").arg(QDir::toNativeSeparators(path_), why);
        return false;
    }
    std::string text;
    const qint64 size = file.size();
    if (size == 0) {
        text = ActivityHeader;
    } else {
        // A line cut short by a crash stays one damaged line of its own
        // instead of swallowing this one.
        char last = '\n';
        if (file.seek(size - 1) && file.read(&last, 1) == 1 && last != '\n')
            text = "\n";
    }
    text += ActivityLine(sample);
    // One write, so that a reader never sees half of a line it could mistake
    // for a whole one, except at a crash.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        lastError_ = tr("Cannot write to file %1: %2")
                         .arg(QDir::toNativeSeparators(path_), file.errorString());
        return false;
    }
    lastError_.clear();
    return true;
}

} // namespace kevrola
