#pragma once

#include "core/QuietHours.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace kevrola {

// Whether a message may reach the user now: not within the quiet hours, and
// not while the user has muted them. What is held back is dropped, not kept
// for later: the tooltip's counts tell the state once it is over.
class MessageGate : public QObject {
    Q_OBJECT
public:
    // The local time; QDateTime::currentDateTime by default.
    using TimeSource = std::function<QDateTime()>;

    static constexpr std::chrono::minutes MuteTime{60};

    explicit MessageGate(std::optional<QuietHours> quiet, QObject* parent = nullptr);

    // Replaces the clock (tests).
    void SetTimeSource(TimeSource now);

    bool Open() const;
    bool Quiet() const;
    bool Muted() const;
    // When the mute ends; invalid when there is none.
    QDateTime MutedUntil() const;
    // For MuteTime from now; a mute does not outlive the program.
    void Mute();
    void Unmute();

signals:
    // A mute began, was lifted, or ran out.
    void muteChanged();

private:
    void Expire();

    std::optional<QuietHours> quiet_;
    TimeSource now_;
    QDateTime until_;
    QTimer expiry_;
};

} // namespace kevrola
