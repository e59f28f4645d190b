#include "app/SessionsQuery.h"

#include "core/ActivityRecord.h"
#include "core/DataFiles.h"
#include "monitor/Presence.h"
#include "monitor/SessionsReader.h"
#include "monitor/SessionsText.h"
#include "net/InstanceChannel.h"
#include "net/VisibleText.h"

#include <QDateTime>
#include <QDir>
#include <chrono>
#include <cstdio>

namespace kevrola {

namespace {

constexpr std::chrono::milliseconds HolderTimeout{3000};

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

// What is known of the session the record leaves open: the holder's word on
// whether the user is on, else the last poll "lastseen.txt" has of them.
OpenEnd AskAboutOpen(const DataFolder& folder, const QByteArray& name, qint64 now) {
    OpenEnd open;
    open.now = now;
    if (!name.contains('\n') && !name.contains('\r') &&
        name.size() <= net::InstanceServer::MaxNameBytes) {
        const auto answers =
            net::AskSeen(net::InstanceChannelName(folder.Path()), {name}, HolderTimeout);
        if (answers && answers->size() == 1) {
            const QList<QByteArray> words = answers->first().split(' ');
            if (words.first() == "online") {
                open.online = true;
                return open;
            }
            if (words.first() == "seen" && words.size() > 1) {
                open.lastSeen = ParseUtcIsoTime(View(words[1]));
                return open;
            }
        }
    }
    // Read as the monitor reads it: in the held folder, a regular file only, never waiting on
    // a pipe, and no more of it than its cap.
    if (const auto record = Presence::ReadRecord(folder, nullptr)) {
        const auto it = record->find(View(name));
        if (it != record->end())
            open.lastSeen = it->second.lastSeen;
    }
    return open;
}

} // namespace

int PrintSessions(const DataFolder& folder, const QString& name, int days,
                  const ConsoleStreams& streams) {
    auto out = [&streams](const QString& line) {
        std::fprintf(streams.out, "%s\n",
                     net::Visible(line, -1, net::LineBreaks::Keep).toLocal8Bit().constData());
    };
    auto err = [&streams](const QString& line) {
        std::fprintf(streams.err, "%s: %s\n", "kevrola",
                     net::Visible(line, -1, net::LineBreaks::Keep).toLocal8Bit().constData());
    };
    const QByteArray bytes = name.toUtf8();
    // Through the held folder's own path, so the reader opens it in that folder.
    const QString path = folder.QtFilePath(SessionsFileName);
    SessionsReader::Result read = SessionsReader::Read(path, View(bytes));
    const QString file = QDir::toNativeSeparators(path);
    if (!read.error.isEmpty())
        err(read.error);
    if (read.olderLeftOut)
        err(SessionsText::OlderLeftOut(file));
    if (read.damaged + read.events.Skipped() > 0)
        err(SessionsText::Damaged(file, read.damaged + read.events.Skipped()));

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (read.events.Empty()) {
        out(SessionsText::NoRecord(name));
        out(SessionsText::OnlyWatched());
        std::fflush(streams.out);
        return 0;
    }
    const OpenEnd open = read.events.OpenSince() ? AskAboutOpen(folder, bytes, now) : OpenEnd{};
    const qint64 from = now - qint64(days) * 86400;
    const SpanSessions span = Within(read.events.Finish(open), from, now + 1);
    if (*read.events.FirstTime() > from) {
        out(SessionsText::RecordedSince(name, *read.events.FirstTime()));
        out(SessionsText::OnlyWatched());
    }
    for (const Session& session : span.sessions)
        out(SessionsText::Line(session));
    out(SessionsText::Total(name, span.total, qsizetype(span.sessions.size())));
    std::fflush(streams.out);
    std::fflush(streams.err);
    return 0;
}

} // namespace kevrola
