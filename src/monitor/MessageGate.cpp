/*
 * Decides whether a message may pass, testing an injectable clock against optional quiet hours, in
 * minutes of the day, and a mute deadline. Mute sets the deadline MuteTime ahead and arms a coarse
 * single-shot timer; Unmute clears both. Expire rechecks the clock when the timer fires and rearms
 * for any remainder, emitting muteChanged only once the deadline has passed.
 */
#include "monitor/MessageGate.h"

#include <algorithm>
#include <utility>

namespace kevrola {

MessageGate::MessageGate(std::optional<QuietHours> quiet, QObject* parent)
    : QObject(parent), quiet_(std::move(quiet)), now_([] { return QDateTime::currentDateTime(); }) {
    expiry_.setSingleShot(true);
    // A suspended machine's timer may fire late or early against the wall
    // clock; Expire looks at the clock itself.
    expiry_.setTimerType(Qt::VeryCoarseTimer);
    connect(&expiry_, &QTimer::timeout, this, &MessageGate::Expire);
}

void MessageGate::SetTimeSource(TimeSource now) {
    now_ = std::move(now);
}

bool MessageGate::Open() const {
    return !Quiet() && !Muted();
}

bool MessageGate::Quiet() const {
    if (!quiet_)
        return false;
    const QTime time = now_().time();
    // 10:30 gives 630.
    return quiet_->Contains(time.hour() * 60 + time.minute());
}

bool MessageGate::Muted() const {
    return until_.isValid() && now_() < until_;
}

QDateTime MessageGate::MutedUntil() const {
    return Muted() ? until_ : QDateTime();
}

void MessageGate::Mute() {
    until_ = now_().addSecs(std::chrono::seconds(MuteTime).count());
    expiry_.start(std::chrono::seconds(MuteTime));
    emit muteChanged();
}

void MessageGate::Unmute() {
    until_ = QDateTime();
    expiry_.stop();
    emit muteChanged();
}

void MessageGate::Expire() {
    if (!until_.isValid())
        return;
    if (Muted()) {
        // Rearms with the remaining time, but never under a second.
        expiry_.start(std::max<qint64>(1000, now_().msecsTo(until_)));
        return;
    }
    until_ = QDateTime();
    emit muteChanged();
}

} // namespace kevrola
