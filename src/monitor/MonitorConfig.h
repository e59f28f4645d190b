#pragma once

#include "core/TrayLook.h"
#include "monitor/DataFolder.h"
#include "monitor/NotifyConfig.h"
#include "net/ProxyChoice.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QtGlobal>
#include <chrono>

namespace kevrola {

// What every front end tells the user, word for word, when the status server
// does not answer the check before a poll; the program then ends with code 1.
inline constexpr const char* ServerNotFoundText = "Сервер не найден.";

// The largest status file a poll takes, unless told otherwise: far above any real roster, far
// below what would fill a disk or the memory.
inline constexpr qint64 DefaultMaxStatusBytes = qint64(64) * 1024 * 1024;

struct MonitorConfig {
    // "host[:port]/path" of the status file.
    QString statusUrl;
    // The program's folder (the design's AppDir), where "server.dat" and "log.txt" live: held
    // and checked by the program before it starts a monitor on it, or, in a test's rig, made
    // from a path (DataFolder(path)) and held from the monitor's first file on.
    DataFolder folder;
    // The profile this monitor watches a server for; empty for the program without one. What
    // the user sees of one profile is told apart from another's by it.
    QString profile;
    std::chrono::milliseconds periodicInterval{60000};
    std::chrono::milliseconds initialInterval{1000};
    std::chrono::milliseconds requestTimeout{30000};
    // A larger download fails the poll and leaves no "server.dat".
    qint64 maxStatusBytes = DefaultMaxStatusBytes;
    // Trusted for https:// besides the system's store.
    QList<QSslCertificate> caCertificates;
    net::ProxySetting proxy;
    // The history is not appended to while its disk would keep less free
    // than this; the lines wait, queued. 0: no floor. By default a server that
    // floods the history stops being logged here instead of filling the disk.
    qint64 logMinFreeBytes = qint64(64) * 1024 * 1024;
    // A server check that fails leaves the program in an offline state, from
    // which it checks again after offlineRetry, then after twice as long each
    // time up to periodicInterval, instead of ending it.
    bool keepRunning = false;
    std::chrono::milliseconds offlineRetry{5000};
    // For the front ends' Notifier; the poll cycle itself tells nobody.
    NotifyConfig notify;
    // For the desktop's tray icon.
    TrayLook tray;
};

} // namespace kevrola
