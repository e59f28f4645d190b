/*
 * Asks the probe on each tick of a repeating recheck timer and once more when a single-shot grace
 * timer ends. The first yes stops both timers and emits trayAvailable; the grace period ending
 * without a tray emits trayMissing once.
 */
#include "gui/tray/TrayWatch.h"

#include <utility>

namespace kevrola {

TrayWatch::TrayWatch(Probe probe, std::chrono::milliseconds grace,
                     std::chrono::milliseconds recheck, QObject* parent)
    : QObject(parent), probe_(std::move(probe)) {
    grace_.setSingleShot(true);
    grace_.setInterval(grace);
    recheck_.setInterval(recheck);
    connect(&grace_, &QTimer::timeout, this, &TrayWatch::GraceOver);
    connect(&recheck_, &QTimer::timeout, this, &TrayWatch::Check);
}

void TrayWatch::Start() {
    grace_.start();
    recheck_.start();
}

bool TrayWatch::Available() {
    Check();
    return available_;
}

void TrayWatch::Check() {
    // Once a tray has been seen, the probe is never asked again.
    if (available_ || !probe_(settled_))
        return;
    available_ = true;
    grace_.stop();
    recheck_.stop();
    emit trayAvailable();
}

void TrayWatch::GraceOver() {
    settled_ = true;
    Check();
    if (available_ || missing_)
        return;
    missing_ = true;
    emit trayMissing();
}

} // namespace kevrola
