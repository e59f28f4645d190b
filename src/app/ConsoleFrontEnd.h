#pragma once

#include "monitor/Monitor.h"

#include <QObject>

namespace kevrola {

// Runs the poll cycle without windows or tray: history lines go to stdout as
// they reach "log.txt", failures to stderr, and the cycle goes on.
class ConsoleFrontEnd : public QObject {
    Q_OBJECT
public:
    explicit ConsoleFrontEnd(const MonitorConfig& config, QObject* parent = nullptr);

    // Starts the monitor; the application's exit code tells how it ended:
    // 1 when the server is not found, 0 on SIGINT or SIGTERM.
    void Start();

private:
    // "kevrola: <message>" on stderr.
    void PrintError(const QString& message);
    // One line on stderr, in the terminal's encoding.
    void PrintLine(const QString& text);

    Monitor monitor_;
};

} // namespace kevrola
