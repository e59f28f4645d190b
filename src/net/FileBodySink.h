#pragma once

#include "net/BodySink.h"

#include <QFile>
#include <QString>

namespace kevrola::net {

// A body stored byte for byte in a file, made anew when the body begins and written chunk by
// chunk, unbuffered, so that a failing write shows at once.
class FileBodySink : public BodySink {
public:
    explicit FileBodySink(QString path = QString()) : path_(std::move(path)) {}

    void SetPath(QString path) { path_ = std::move(path); }

    QString Name() const override { return path_; }
    bool Open(qint64 announcedBytes, QString* reason) override;
    bool Write(QByteArrayView bytes, QString* reason) override;
    qint64 Stored() const override;
    void Close() override;
    bool Discard() override;

private:
    QString path_;
    QFile file_;
};

} // namespace kevrola::net
