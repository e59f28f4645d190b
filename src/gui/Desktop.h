#pragma once

#include "monitor/Monitor.h"

namespace kevrola {

// Runs the tray program on the QApplication that already exists; returns the
// exit code: 1 after "Выход" or a status server that is gone, 0 when the
// session ends.
int RunDesktop(const MonitorConfig& config);

} // namespace kevrola
