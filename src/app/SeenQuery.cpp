#include "app/SeenQuery.h"

#include "core/DataFiles.h"
#include "monitor/Presence.h"
#include "monitor/SeenAnswers.h"
#include "net/InstanceChannel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kevrola {

namespace {

// A monitor that holds the folder answers at once; one that is stuck in a
// modal box still answers, its event loop runs.
constexpr std::chrono::milliseconds HolderTimeout{3000};
constexpr qint64 MaxRecordBytes = 4 * 1024 * 1024;

} // namespace

int PrintSeen(const QString& dataDir, const QStringList& names, const ConsoleStreams& streams) {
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
        answers = net::AskSeen(net::InstanceChannelName(dataDir), sendable, HolderTimeout);
    if (!answers) {
        std::map<std::string, Presence::Seen, std::less<>> record;
        QFile file(QDir(dataDir).filePath(QLatin1String(LastSeenFileName)));
        if (file.open(QIODevice::ReadOnly) && file.size() <= MaxRecordBytes) {
            const QByteArray text = file.readAll();
            record =
                Presence::ParseRecord(std::string_view(text.constData(), std::size_t(text.size())));
        }
        answers = SeenAnswers::FromRecord(record, sendable);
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
