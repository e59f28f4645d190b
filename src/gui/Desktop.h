#pragma once

#include "gui/tray/Unit1.h"
#include "monitor/MonitorConfig.h"

namespace kevrola {

// Runs the tray program on the QApplication that already exists; returns the
// exit code: 1 after "Выход", after closing the window that stands in for a
// missing tray, or for a status server that is gone; 0 when the session ends.
int RunDesktop(const MonitorConfig& config, DesktopSeams seams = {});

} // namespace kevrola
