/*
 * Builds the monitor and the pieces that follow its polls: notifications, the activity and
 * sessions files, and the channel to later launches. Their failures all arrive at Warn, which
 * emits one warning signal with text run through ShownText. The notifier, activity and sessions
 * objects are made before the front end connects its own handlers, so they handle each poll signal
 * first. Start must be called once wiring is done.
 */
#include "monitor/Backend.h"

#include "core/DataFiles.h"
#include "monitor/SeenAnswers.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <cstring>

namespace kevrola {

// Passes the message through net::Visible, keeping its line breaks, so that a box or stderr gets
// text it can show.
QString ShownText(const QString& message) {
    return net::Visible(message, -1, net::LineBreaks::Keep);
}

Backend::Backend(const MonitorConfig& config, net::InstanceAnswer answer, QObject* parent)
    : QObject(parent), monitor_(new Monitor(config, this)),
      // Before the front end's own handlers: the watch list is read again, and the presence
      // record has taken the poll in, before the front end shows the poll.
      notifier_(new Notifier(monitor_, config.notify, this)),
      activity_(new ActivityFile(monitor_, this)),
      sessions_(new SessionsFile(monitor_, notifier_->Watch(), notifier_->PresenceRecord(), this)),
      launches_(new net::InstanceServer(answer, this)),
      channel_(net::InstanceChannelName(config.folder.Path())) {
    connect(monitor_, &Monitor::historyWriteFailed, this,
            [this](const QString& message) { emit historyWriteFailed(ShownText(message)); });
    // The count of dropped lines is ignored; only the message becomes a warning.
    connect(monitor_, &Monitor::historyLinesDropped, this,
            [this](qint64, const QString& message) { Warn(message); });
    connect(monitor_, &Monitor::serverNotice, this, &Backend::Warn);
    connect(notifier_, &Notifier::commandFailed, this, &Backend::Warn);
    connect(notifier_, &Notifier::watchListFailed, this, &Backend::Warn);
    connect(activity_, &ActivityFile::writeFailed, this, &Backend::Warn);
    connect(sessions_, &SessionsFile::writeFailed, this, &Backend::Warn);
    connect(notifier_->PresenceRecord(), &Presence::writeFailed, this, &Backend::Warn);
    connect(notifier_->PresenceRecord(), &Presence::readFailed, this, &Backend::Warn);

    connect(launches_, &net::InstanceServer::showRequested, this, &Backend::showRequested);
    // A later launch asking about names gets the answer from the current roster's users and the
    // presence record.
    launches_->SetSeenAnswer([this](const QList<QByteArray>& names) {
        return SeenAnswers::Answer(monitor_->State().Users, *notifier_->PresenceRecord(), names);
    });
    // The status answer names the server by its status URL without the trailing StatusPath, when
    // it ends with one.
    QString server = config.statusUrl;
    if (server.endsWith(QLatin1String(StatusPath)))
        server.chop(qsizetype(std::strlen(StatusPath)));
    // Until a poll completes, the status answer leaves users and games unset.
    connect(monitor_, &Monitor::initialPollCompleted, this, [this] { polled_ = true; });
    connect(monitor_, &Monitor::periodicPollCompleted, this, [this] { polled_ = true; });
    launches_->SetStatusAnswer([this, server = server.toUtf8()] {
        net::ChannelStatus status;
        status.pid = QCoreApplication::applicationPid();
        status.server = server;
        if (polled_) {
            status.users = monitor_->State().UserCount;
            status.games = monitor_->State().GameCount;
        }
        return status;
    });
}

Backend::~Backend() = default;

void Backend::Start() {
    // A channel that cannot listen is only warned about; the monitor still starts.
    if (!launches_->Listen(channel_))
        Warn(launches_->LastError());
    monitor_->Start();
}

void Backend::Warn(const QString& message) {
    emit warning(ShownText(message));
}

} // namespace kevrola
