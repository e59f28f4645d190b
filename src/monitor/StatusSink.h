#pragma once

#include "net/BodySink.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <functional>
#include <string>

namespace kevrola {

// The status file as it arrives: each chunk goes to "server.dat" at once, and then to whoever
// reads the roster out of it, so that nothing has to read the file back. The file is
// made anew through the program's file opener when the body begins, the way every file of
// the data folder is opened.
class StatusSink : public net::BodySink {
public:
    // The body begins, of that many bytes if announced (-1 if not).
    using Begun = std::function<void(qint64 announcedBytes)>;
    // The next chunk, once it is in the file.
    using Chunk = std::function<void(QByteArrayView bytes)>;

    StatusSink(QString path, Begun begun, Chunk chunk);
    ~StatusSink() override;

    QString Name() const override { return path_; }
    bool Open(qint64 announcedBytes, QString* reason) override;
    bool Write(QByteArrayView bytes, QString* reason) override;
    qint64 Stored() const override { return stored_; }
    void Close() override;
    bool Discard() override;

private:
    QString path_;
    std::string utf8Path_;
    Begun begun_;
    Chunk chunk_;
    std::FILE* file_ = nullptr;
    qint64 stored_ = 0;
};

} // namespace kevrola
