#pragma once

#include "monitor/Backend.h"
#include "platform/WindowsConsole.h"

#include <QObject>
#include <cstddef>
#include <cstdio>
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
    // History lines on the output stream, in writes of 64 KiB: a first poll's million lines,
    // a stdio call or two each, cost more than making them. Escaped for a terminal.
    class HistoryOut {
    public:
        HistoryOut(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
        // One line: `head`, then `name`.
        void Line(std::string_view head, std::string_view name);
        void Flush();

    private:
        void Put(std::string_view bytes);

        std::FILE* out_;
        bool terminal_;
        char buffer_[64 * 1024];
        std::size_t used_ = 0;
    };
    // "kevrola: <message>" on the error stream.
    void PrintError(const QString& message);
    // One line on the error stream, in the terminal's encoding.
    void PrintLine(const QString& text);

    ConsoleStreams streams_;
    Backend backend_;
};

} // namespace kevrola
