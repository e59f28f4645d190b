#include "app/ConsoleFrontEnd.h"

#include "monitor/NewsText.h"
#include "monitor/TerminationSignals.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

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
                HistoryOut out(streams_.out, terminal);
                for (std::size_t i = 0; i < poll->queued.Count(); ++i)
                    out.Line(poll->queued[i], {});
                poll->lines.ForEach(
                    [&out](std::string_view head, std::string_view name) { out.Line(head, name); });
                out.Flush();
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

void ConsoleFrontEnd::HistoryOut::Line(std::string_view head, std::string_view name) {
    if (terminal_) {
        QByteArray line(head.data(), static_cast<qsizetype>(head.size()));
        line.append(name.data(), static_cast<qsizetype>(name.size()));
        const QByteArray shown = net::VisibleLocal8Bit(line);
        Put(std::string_view(shown.constData(), static_cast<std::size_t>(shown.size())));
    } else {
        Put(head);
        Put(name);
    }
    Put("\n");
}

void ConsoleFrontEnd::HistoryOut::Put(std::string_view bytes) {
    if (used_ + bytes.size() > sizeof buffer_)
        Flush();
    if (bytes.size() > sizeof buffer_) {
        std::fwrite(bytes.data(), 1, bytes.size(), out_);
        return;
    }
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void ConsoleFrontEnd::HistoryOut::Flush() {
    std::fwrite(buffer_, 1, used_, out_);
    used_ = 0;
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
