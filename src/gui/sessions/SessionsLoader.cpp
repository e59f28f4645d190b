/*
 * Runs `SessionsReader::Read` on a thread made for each load and hands the result back to this
 * object's thread through a queued call, which `Finished` turns into `loaded`. A non-null
 * `thread_` marks a reading in progress; `Load` during one only sets `again_`, so any number of
 * such requests cause one follow-up reading. `stop_` is shared with the reading thread and set
 * only by the destructor.
 */
#include "gui/sessions/SessionsLoader.h"

#include <QMetaObject>
#include <QPointer>
#include <utility>

namespace kevrola {

SessionsLoader::SessionsLoader(QString path, std::string name, QObject* parent)
    : QObject(parent), path_(std::move(path)), name_(std::move(name)) {}

SessionsLoader::~SessionsLoader() {
    // The reader is given `&stop_`, so setting it before waiting lets the reading end early.
    stop_ = true;
    if (thread_)
        thread_->wait();
}

void SessionsLoader::Load() {
    if (thread_) {
        again_ = true;
        return;
    }
    // A new `QThread` is created for each load.
    thread_.reset(QThread::create([this, self = QPointer<SessionsLoader>(this)] {
        auto result = std::make_shared<const SessionsReader::Result>(
            SessionsReader::Read(path_, name_, &stop_));
        // The destructor waits for this thread, so `this` is there until the
        // call is queued; the pointer guards the queue after that.
        QMetaObject::invokeMethod(
            this,
            [self, result] {
                if (self)
                    self->Finished(result);
            },
            Qt::QueuedConnection);
    }));
    thread_->setObjectName(QStringLiteral("sessions"));
    thread_->start();
}

void SessionsLoader::Finished(std::shared_ptr<const SessionsReader::Result> result) {
    // The thread has at most the end of its queuing left to run, so the wait is brief, and the
    // `QThread` is not destroyed while running.
    thread_->wait();
    thread_.reset();
    if (stop_)
        return;
    emit loaded(std::move(result));
    // `again_` is cleared before `Load`, so a request made during the follow-up reading counts
    // again.
    if (std::exchange(again_, false))
        Load();
}

} // namespace kevrola
