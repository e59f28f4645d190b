#include "app/ConsoleFrontEnd.h"

#include "monitor/NewsText.h"
#include "monitor/TerminationSignals.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <cstdio>

namespace kevrola {

ConsoleFrontEnd::ConsoleFrontEnd(const MonitorConfig& config, ConsoleStreams streams,
                                 QObject* parent)
    : QObject(parent), streams_(streams), backend_(config, net::InstanceAnswer::Console) {
    Monitor* monitor = backend_.Cycle();
    // A name could be an escape sequence that retitles the terminal or writes
    // the clipboard: a terminal is shown the names escaped. A pipe or a file
    // gets the log's own bytes, which scripts compare with log.txt.
    const bool terminal = IsTerminal(streams_.out);
    connect(monitor, &Monitor::pollLinesReady, this,
            [this, terminal](const std::shared_ptr<const PollLines>& poll) {
                // Only what is in "log.txt" now: lines the log has queued
                // come out with the poll that writes them.
                if (!poll->written || (poll->queued.Empty() && poll->lines.Empty()))
                    return;
                for (const StringList* lines : {&poll->queued, &poll->lines})
                    for (std::size_t i = 0; i < lines->Count(); ++i)
                        PrintHistoryLine((*lines)[i], terminal);
                std::fflush(streams_.out);
            });
    connect(monitor, &Monitor::pollFailed, this, &ConsoleFrontEnd::PrintError);
    connect(monitor, &Monitor::serverNotFound, this, [this](const QString& reason) {
        PrintError(reason);
        PrintLine(QString::fromUtf8(ServerNotFoundText));
        QCoreApplication::exit(1);
    });
    connect(monitor, &Monitor::serverUnreachable, this,
            [this](const QDateTime& since, const QString& reason) {
                PrintError(tr("%1: %2").arg(NewsText::Offline(since), reason));
            });
    connect(monitor, &Monitor::serverBack, this, [this] { PrintError(NewsText::Back()); });
    connect(&backend_, &Backend::warning, this, &ConsoleFrontEnd::PrintError);
    connect(&backend_, &Backend::historyWriteFailed, this, &ConsoleFrontEnd::PrintError);
    auto* termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::terminationRequested, this,
            [] { QCoreApplication::exit(0); });
}

void ConsoleFrontEnd::Start() {
    backend_.Start();
}

void ConsoleFrontEnd::PrintHistoryLine(std::string_view line, bool terminal) {
    if (terminal) {
        const QByteArray shown = net::VisibleLocal8Bit(
            QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())));
        std::fwrite(shown.constData(), 1, static_cast<std::size_t>(shown.size()), streams_.out);
    } else {
        std::fwrite(line.data(), 1, line.size(), streams_.out);
    }
    std::fputc('\n', streams_.out);
}

void ConsoleFrontEnd::PrintError(const QString& message) {
    PrintLine(QCoreApplication::applicationName() + QStringLiteral(": ") + message);
}

void ConsoleFrontEnd::PrintLine(const QString& text) {
    // The last guard for text that quotes a server or a file: messages have
    // their own line breaks, and nothing else that steers a terminal.
    const QByteArray bytes = (ShownText(text) + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), streams_.err);
    std::fflush(streams_.err);
}

} // namespace kevrola
