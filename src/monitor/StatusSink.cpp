#include "monitor/StatusSink.h"

#include <utility>

namespace kevrola {

StatusSink::StatusSink(DataFolder folder, const char* name, Begun begun, Chunk chunk)
    : folder_(std::move(folder)), name_(name), begun_(std::move(begun)), chunk_(std::move(chunk)) {}

StatusSink::~StatusSink() {
    Close();
}

bool StatusSink::Open(qint64 announcedBytes, QString* reason) {
    Close();
    stored_ = 0;
    // Whatever has the name (a link to a file elsewhere, a pipe) is removed, not written
    // through, and one put there meanwhile makes the creation fail. Unbuffered: every chunk
    // goes to the file as it arrives, and a failing write shows at once.
    if (!folder_.Open(name_, FileAccess::CreateAnew, file_, reason, QIODevice::Unbuffered))
        return false;
    if (begun_)
        begun_(announcedBytes);
    return true;
}

bool StatusSink::Write(QByteArrayView bytes, QString* reason) {
    QByteArrayView left = bytes;
    while (!left.isEmpty()) {
        // A full disk often starts with a short write that sets no error; writing the rest
        // brings out the reason.
        const qint64 written = file_.write(left.data(), left.size());
        if (written <= 0) {
            if (reason)
                *reason = file_.errorString();
            return false;
        }
        stored_ += written;
        left = left.sliced(written);
    }
    if (chunk_)
        chunk_(bytes);
    return true;
}

void StatusSink::Close() {
    file_.close();
}

bool StatusSink::Discard() {
    Close();
    return folder_.Remove(name_);
}

} // namespace kevrola
