#include "app/SeenQuery.h"

#include "core/DataFiles.h"
#include "monitor/Presence.h"
#include "monitor/SeenAnswers.h"
#include "net/InstanceChannel.h"
#include "net/VisibleText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kevrola {

namespace {

// A monitor that holds the folder answers at once; one that is stuck in a
// modal box still answers, its event loop runs.
constexpr std::chrono::milliseconds HolderTimeout{3000};

} // namespace

int PrintSeen(const DataFolder& folder, const QStringList& names, const ConsoleStreams& streams) {
    // A name with a line break is no roster name, and cannot go over the
    // channel: it is not seen.
    QList<QByteArray> sendable;
    std::vector<qsizetype> slot;
    for (const QString& name : names) {
        const QByteArray bytes = name.toUtf8();
        const bool ok = !bytes.contains('\n') && !bytes.contains('\r') &&
                        bytes.size() <= net::InstanceServer::MaxNameBytes;
        slot.push_back(ok ? sendable.size() : -1);
        if (ok)
            sendable << bytes;
    }
    std::optional<QList<QByteArray>> answers;
    if (!sendable.isEmpty() && sendable.size() <= net::InstanceServer::MaxSeenNames)
        answers = net::AskSeen(net::InstanceChannelName(folder.Path()), sendable, HolderTimeout);
    if (!answers) {
        QString error;
        const auto record = Presence::ReadRecord(folder, &error);
        if (!record) {
            std::fprintf(streams.err, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         net::Visible(error, -1, net::LineBreaks::Keep).toLocal8Bit().constData());
            return 2;
        }
        answers = SeenAnswers::FromRecord(*record, sendable);
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray answer =
            slot[std::size_t(i)] >= 0 ? answers->value(slot[std::size_t(i)]) : QByteArray("none");
        std::optional<QString> words = SeenAnswers::Words(names[i], answer, now);
        if (!words)
            words = SeenAnswers::Words(names[i], "none", now);
        std::fprintf(streams.out, "%s\n", words->toLocal8Bit().constData());
    }
    std::fflush(streams.out);
    return 0;
}

} // namespace kevrola
