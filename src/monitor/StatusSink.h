#pragma once

#include "monitor/DataFolder.h"
#include "net/BodySink.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace kevrola {

// The status file as it arrives: each chunk goes to its file at once, and then to whoever
// reads the roster out of it, so that nothing has to read the file back. The file is made
// anew in the held data folder when the body begins, and removed there, never by its path:
// the folder the path names may by then be another one.
class StatusSink : public net::BodySink {
public:
    // The body begins, of that many bytes if announced (-1 if not).
    using Begun = std::function<void(qint64 announcedBytes)>;
    // The next chunk, once it is in the file.
    using Chunk = std::function<void(QByteArrayView bytes)>;

    StatusSink(DataFolder folder, const char* name, Begun begun, Chunk chunk);
    ~StatusSink() override;

    QString Name() const override { return folder_.FilePath(name_); }
    bool Open(qint64 announcedBytes, QString* reason) override;
    bool Write(QByteArrayView bytes, QString* reason) override;
    qint64 Stored() const override { return stored_; }
    void Close() override;
    bool Discard() override;

private:
    DataFolder folder_;
    const char* name_;
    Begun begun_;
    Chunk chunk_;
    QFile file_;
    qint64 stored_ = 0;
};

} // namespace kevrola
