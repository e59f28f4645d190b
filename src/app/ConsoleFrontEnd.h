#pragma once

#include "monitor/Monitor.h"
#include "monitor/WindowsConsole.h"

#include <QObject>

namespace kevrola {

// Runs the poll cycle without windows or tray: history lines go to the output
// stream as they reach "log.txt", failures to the error stream, and the cycle
// goes on. The streams are stdout and stderr unless the Windows program had to
// find a console of its own (ConnectConsole).
class ConsoleFrontEnd : public QObject {
    Q_OBJECT
public:
    explicit ConsoleFrontEnd(const MonitorConfig& config,
                             ConsoleStreams streams = StandardStreams(), QObject* parent = nullptr);

    // Starts the monitor; the application's exit code tells how it ended:
    // 1 when the server is not found, 0 on SIGINT or SIGTERM.
    void Start();

private:
    // "kevrola: <message>" on the error stream.
    void PrintError(const QString& message);
    // One line on the error stream, in the terminal's encoding.
    void PrintLine(const QString& text);

    ConsoleStreams streams_;
    Monitor monitor_;
};

} // namespace kevrola
