#pragma once

#include "monitor/Backend.h"
#include "platform/WindowsConsole.h"

#include <QObject>
#include <string_view>

namespace kevrola {

// Runs the poll cycle without windows or tray: history lines go to the output
// stream as they reach "log.txt", failures to the error stream, and the cycle
// goes on; with keepRunning, each change of the server's state is one line on
// the error stream. The notify command runs here as on the desktop. The
// streams are stdout and stderr unless the Windows program had to find a
// console of its own (ConnectConsole).
class ConsoleFrontEnd : public QObject {
    Q_OBJECT
public:
    explicit ConsoleFrontEnd(const MonitorConfig& config,
                             ConsoleStreams streams = StandardStreams(), QObject* parent = nullptr);

    // Starts the monitor; the application's exit code tells how it ended:
    // 1 when the server is not found (without keepRunning), 0 on SIGINT or
    // SIGTERM. The caller holds the data folder's lock: a desktop launch on the
    // folder is then told that a console monitor has it.
    void Start();

private:
    // One history line on the output stream; escaped for a terminal.
    void PrintHistoryLine(std::string_view line, bool terminal);
    // "kevrola: <message>" on the error stream.
    void PrintError(const QString& message);
    // One line on the error stream, in the terminal's encoding.
    void PrintLine(const QString& text);

    ConsoleStreams streams_;
    Backend backend_;
};

} // namespace kevrola
