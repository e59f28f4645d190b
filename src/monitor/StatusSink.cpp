#include "monitor/StatusSink.h"

#include "core/TextFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kevrola {

StatusSink::StatusSink(QString path, Begun begun, Chunk chunk)
    : path_(std::move(path)), utf8Path_(path_.toStdString()), begun_(std::move(begun)),
      chunk_(std::move(chunk)) {}

StatusSink::~StatusSink() {
    Close();
}

bool StatusSink::Open(qint64 announcedBytes, QString* reason) {
    Close();
    stored_ = 0;
    // Removed and then made anew, never opened as it stands: whatever was put in its place
    // (a link to a file elsewhere, a pipe) is not written through, and one put there between
    // the two steps makes the creation fail.
    QFile::remove(path_);
    std::string why;
    file_ = OpenFile(utf8Path_, "wbx", &why);
    if (!file_) {
        if (reason)
            *reason = QString::fromLocal8Bit(why);
        return false;
    }
    // Unbuffered: every chunk goes to the file as it arrives, and a failing write shows at once.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (begun_)
        begun_(announcedBytes);
    return true;
}

bool StatusSink::Write(QByteArrayView bytes, QString* reason) {
    const char* p = bytes.data();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        // A full disk often starts with a short write that sets no error; writing the rest
        // brings out the reason.
        errno = 0;
        const std::size_t written = std::fwrite(p, 1, left, file_);
        stored_ += static_cast<qint64>(written);
        if (written == 0) {
            if (reason)
                *reason =
                    QString::fromLocal8Bit(errno != 0 ? std::strerror(errno) : "write failed");
            return false;
        }
        p += written;
        left -= written;
    }
    if (chunk_)
        chunk_(bytes);
    return true;
}

void StatusSink::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool StatusSink::Discard() {
    Close();
    return QFile::remove(path_) || !QFile::exists(path_);
}

} // namespace kevrola
