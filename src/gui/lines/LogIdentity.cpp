#include "gui/lines/LogIdentity.h"

#include "monitor/DataFolder.h"

#include <QFile>

namespace kevrola {

LogIdentity::LogIdentity(qint64 openedSize, const LogIndexer::Batch& done)
    : openedSize_(openedSize), read_(done.read), head_(done.head), tail_(done.tail) {}

bool LogIdentity::StillAt(const QString& path) const {
    if (openedSize_ == 0 && read_ == 0)
        return true;
    QFile now;
    // On the window's thread: a pipe put in the log's place must not hold it.
    if (!DataFolder::OpenRegular(path, FileAccess::Read, now, nullptr) || now.size() < openedSize_)
        return false;
    if (now.read(head_.size()) != head_)
        return false;
    return now.seek(read_ - tail_.size()) && now.read(tail_.size()) == tail_;
}

} // namespace kevrola
