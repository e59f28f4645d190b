#pragma once

#include "gui/lines/LineSource.h"
#include "gui/memo/MemoPosition.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace kevrola {

// The text from one place of a source to another, lines joined by LF. A
// column at the cut of a long line stands for its end: what is not drawn is
// copied all the same.
QString ExtractText(const LineSource* source, MemoPosition from, MemoPosition to);

// A copy of more lines than the window may wait for: a million would hold it
// up for as long as they take to read, so they are put together a slice per
// turn of the event loop and the window keeps answering. Deleting the job
// cancels it; the source must outlive it.
class MemoCopyJob : public QObject {
    Q_OBJECT
public:
    MemoCopyJob(const LineSource* source, MemoPosition from, MemoPosition to,
                QObject* parent = nullptr);

signals:
    // The whole text; the job may be deleted from here.
    void finished(QString text);

private:
    void Slice();

    const LineSource* source_;
    MemoPosition from_;
    MemoPosition to_;
    qsizetype next_;
    QString text_;
    QTimer timer_;
};

} // namespace kevrola
