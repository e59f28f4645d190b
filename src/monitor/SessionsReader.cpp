#include "monitor/SessionsReader.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kevrola {

namespace {

// Small enough to stay in the cache, and never zeroed: a command that reads
// the record once pays for every page it touches.
constexpr std::size_t SliceBytes = std::size_t(64) << 10;

// 64-bit positions on every system: a long has 32 bits on Windows.
bool SeekTo(std::FILE* f, qint64 offset, int whence) {
#if defined(Q_OS_WIN)
    return _fseeki64(f, offset, whence) == 0;
#else
    return fseeko(f, off_t(offset), whence) == 0;
#endif
}

qint64 Position(std::FILE* f) {
#if defined(Q_OS_WIN)
    return qint64(_ftelli64(f));
#else
    return qint64(ftello(f));
#endif
}

} // namespace

SessionsReader::Result SessionsReader::Read(const QString& path, std::string_view name,
                                            const std::atomic<bool>* stop) {
    Result result;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
        return result;
    result.exists = true;
    std::string reason;
    std::FILE* f = OpenRegularFile(path.toStdString(), "rb", &reason);
    if (!f) {
        result.error =
            tr("Cannot read file %1: %2").arg(shown, QString::fromLocal8Bit(reason.c_str()));
        return result;
    }
    // The stream's own buffer would copy every byte once more.
    std::setvbuf(f, nullptr, _IONBF, 0);
    SessionRecordParser parser([&result, name](const SessionEvent& event, std::string_view who) {
        if (who == name)
            result.events.Add(event);
    });
    qint64 size = -1;
    if (SeekTo(f, 0, SEEK_END))
        size = Position(f);
    const qint64 from = size > MaxBytes ? size - MaxBytes : 0;
    if (size < 0 || !SeekTo(f, from, SEEK_SET)) {
        result.error =
            tr("Cannot read file %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        std::fclose(f);
        return result;
    }
    if (from > 0) {
        result.olderLeftOut = true;
        parser.StartMidLine();
    }
    // The file may grow while it is read: no more than its size then.
    qint64 left = size - from;
    const std::unique_ptr<char[]> slice(new char[SliceBytes]);
    while (left > 0 && !(stop && *stop)) {
        const std::size_t want = std::size_t(std::min<qint64>(left, qint64(SliceBytes)));
        const std::size_t got = std::fread(slice.get(), 1, want, f);
        if (got == 0) {
            if (std::ferror(f))
                result.error = tr("Cannot read file %1: %2")
                                   .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        parser.Feed(slice.get(), got);
        left -= qint64(got);
    }
    std::fclose(f);
    parser.Finish();
    result.damaged = parser.Skipped();
    return result;
}

} // namespace kevrola
