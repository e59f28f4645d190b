#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace kevrola {

// Whether there is a notification area to show the tray icon in, as the
// desktop comes up and later on. A panel that the session starts a moment after
// the program must not be taken for none, so "none" is said only once a grace
// period after start-up has passed; from then on the watch keeps looking and
// tells when a tray turns up. Once one has been seen it rests: Qt follows a
// tray that restarts by itself.
class TrayWatch : public QObject {
    Q_OBJECT
public:
    // Whether a tray is there now. `settled` says the grace period is over;
    // before that a probe may answer "not yet" rather than commit to an answer
    // it could not take back.
    using Probe = std::function<bool(bool settled)>;

    TrayWatch(Probe probe, std::chrono::milliseconds grace, std::chrono::milliseconds recheck,
              QObject* parent = nullptr);

    // Starts the grace period and the rechecks.
    void Start();
    // Whether a tray has been seen; asks once more when not.
    bool Available();

signals:
    // Once: the first time a tray is seen, within the grace period or after it.
    void trayAvailable();
    // Once: the grace period is over and there is still no tray.
    void trayMissing();

private:
    void Check();
    void GraceOver();

    Probe probe_;
    QTimer grace_;
    QTimer recheck_;
    bool settled_ = false;
    bool available_ = false;
    bool missing_ = false;
};

} // namespace kevrola
