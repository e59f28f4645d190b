#pragma once

#include "core/News.h"

#include <QString>
#include <chrono>

namespace kevrola {

// What the user chose to hear of, and how besides the tray.
struct NotifyConfig {
    NotifyMode mode = NotifyMode::Watched;
    // Run with each summary as its one argument; none when empty.
    QString command;
    std::chrono::milliseconds commandTimeLimit{10000};
};

} // namespace kevrola
