#include "app/ConsoleFrontEnd.h"

#include "monitor/NewsText.h"
#include "monitor/TerminationSignals.h"

#include <QCoreApplication>
#include <cstdio>

namespace kevrola {

ConsoleFrontEnd::ConsoleFrontEnd(const MonitorConfig& config, ConsoleStreams streams,
                                 QObject* parent)
    : QObject(parent), streams_(streams), monitor_(config), notifier_(&monitor_, config.notify),
      channel_(net::InstanceChannelName(config.appDir)) {
    connect(&monitor_, &Monitor::historyAppended, this, [this](const QList<QByteArray>& lines) {
        for (const QByteArray& line : lines) {
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), streams_.out);
            std::fputc('\n', streams_.out);
        }
        std::fflush(streams_.out);
    });
    connect(&monitor_, &Monitor::pollFailed, this, &ConsoleFrontEnd::PrintError);
    connect(&monitor_, &Monitor::historyWriteFailed, this, &ConsoleFrontEnd::PrintError);
    connect(&monitor_, &Monitor::serverNotFound, this, [this](const QString& reason) {
        PrintError(reason);
        PrintLine(QString::fromUtf8(ServerNotFoundText));
        QCoreApplication::exit(1);
    });
    connect(&monitor_, &Monitor::serverUnreachable, this,
            [this](const QDateTime& since, const QString& reason) {
                PrintError(tr("%1: %2").arg(NewsText::Offline(since), reason));
            });
    connect(&monitor_, &Monitor::serverBack, this, [this] { PrintError(NewsText::Back()); });
    connect(&monitor_, &Monitor::serverNotice, this, &ConsoleFrontEnd::PrintError);
    connect(&notifier_, &Notifier::commandFailed, this, &ConsoleFrontEnd::PrintError);
    connect(&notifier_, &Notifier::watchListFailed, this, &ConsoleFrontEnd::PrintError);
    auto* termination = new TerminationSignals(this);
    connect(termination, &TerminationSignals::terminationRequested, this,
            [] { QCoreApplication::exit(0); });
}

void ConsoleFrontEnd::Start() {
    if (!launches_.Listen(channel_))
        PrintError(launches_.LastError());
    monitor_.Start();
}

void ConsoleFrontEnd::PrintError(const QString& message) {
    PrintLine(QCoreApplication::applicationName() + QStringLiteral(": ") + message);
}

void ConsoleFrontEnd::PrintLine(const QString& text) {
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), streams_.err);
    std::fflush(streams_.err);
}

} // namespace kevrola
