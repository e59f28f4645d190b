#include "net/FileBodySink.h"

namespace kevrola::net {

bool FileBodySink::Open(qint64, QString* reason) {
    file_.setFileName(path_);
    // Removed and then made anew, never opened as it stands: a symbolic link put in its place
    // would have the answer written through it into a file elsewhere. One put there between the
    // two steps makes the creation fail.
    QFile::remove(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file_.errorString();
        return false;
    }
    return true;
}

bool FileBodySink::Write(QByteArrayView bytes, QString* reason) {
    while (!bytes.isEmpty()) {
        // A full disk often starts with a short write that sets no error; writing the rest
        // brings out the reason.
        const qint64 written = file_.write(bytes.data(), bytes.size());
        if (written <= 0) {
            if (reason)
                *reason = file_.errorString();
            return false;
        }
        bytes = bytes.sliced(written);
    }
    return true;
}

qint64 FileBodySink::Stored() const {
    return file_.size();
}

void FileBodySink::Close() {
    file_.close();
}

bool FileBodySink::Discard() {
    file_.close();
    return QFile::remove(path_) || !QFile::exists(path_);
}

} // namespace kevrola::net
