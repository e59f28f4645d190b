#pragma once

#include "gui/lines/LogIndexer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kevrola {

// Enough of the log as it was indexed to tell, without reading it again,
// whether the file on disk is still that one: its size when opened, and the
// first and last bytes read. Polls only ever append, so a file that is no
// shorter and agrees at both edges is the same file grown; one that was
// replaced, cut short or made anew almost never agrees.
class LogIdentity {
public:
    // Nothing indexed: any file is taken as it.
    LogIdentity() = default;
    // A file that was `openedSize` bytes when opened, of which the indexer's
    // last batch says what it read.
    LogIdentity(qint64 openedSize, const LogIndexer::Batch& done);

    bool StillAt(const QString& path) const;

private:
    qint64 openedSize_ = 0;
    qint64 read_ = 0;
    QByteArray head_;
    QByteArray tail_;
};

} // namespace kevrola
