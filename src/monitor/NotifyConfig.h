#pragma once

#include "core/News.h"
#include "core/QuietHours.h"

#include <QString>
#include <chrono>
#include <optional>

namespace kevrola {

// What the user chose to hear of, and how besides the tray.
struct NotifyConfig {
    NotifyMode mode = NotifyMode::Watched;
    // Run with each summary as its one argument; none when empty.
    QString command;
    std::chrono::milliseconds commandTimeLimit{10000};
    // Local time in which neither the tray nor the command hears anything.
    std::optional<QuietHours> quietHours;
    // How many polls a watched user's leaving waits for their return before
    // it is told; 0 tells it at once. One poll of grace by default: a watched
    // user whose connection drops for a moment makes no message, and one who
    // leaves is told of a poll late.
    int settlePolls = 1;
};

} // namespace kevrola
