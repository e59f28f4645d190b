#pragma once

#include "core/Sessions.h"

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <string_view>

namespace kevrola {

// One user's part of "sessions.csv", read the careful way: a regular file
// only, never through a link or from a pipe, and no more than its last
// MaxBytes, so that neither a planted device nor a record of decades holds
// up or fills anything. For `--sessions` and the sessions window, which read
// while the monitor appends.
class SessionsReader {
    Q_DECLARE_TR_FUNCTIONS(kevrola::SessionsReader)
public:
    // Some ten thousand years of fifty players' evenings.
    static constexpr qint64 MaxBytes = qint64(256) << 20;

    struct Result {
        SessionBuilder events;    // the user's events, in the record's order
        std::int64_t damaged = 0; // lines of the record that are no event
        bool exists = false;
        // The record is larger than MaxBytes: only its latest part was read.
        bool olderLeftOut = false;
        QString error; // why it could not be read; empty when read or missing
    };

    // `stop`, when given, ends the reading early (a window that closes).
    static Result Read(const QString& path, std::string_view name,
                       const std::atomic<bool>* stop = nullptr);
};

} // namespace kevrola
