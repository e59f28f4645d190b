#pragma once

#include "core/WatchList.h"
#include "monitor/DataFolder.h"

#include <QObject>
#include <QString>
#include <string_view>

namespace kevrola {

// "watch.txt" in the data folder and the names it held when last read. The
// file is the truth: it is read again before each change made here, so that
// lines edited by hand meanwhile are kept, and a change rewrites it whole or
// not at all.
class WatchFile : public QObject {
    Q_OBJECT
public:
    // Larger than this, the file is taken for something else and not read.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    explicit WatchFile(const DataFolder& folder, QObject* parent = nullptr);
    explicit WatchFile(const QString& dataDir, QObject* parent = nullptr)
        : WatchFile(DataFolder(dataDir), parent) {}

    QString Path() const { return path_; }
    const WatchList& List() const { return list_; }
    bool Contains(std::string_view name) const { return list_.Contains(name); }

    // Reads the file again; a missing file watches nobody. False, with
    // LastError() set, when it cannot be read: the names read before stay.
    bool Reload();
    // Adds or removes the name and writes the file. False, with LastError()
    // set, when the file cannot be read or written: it then stays as it was.
    bool SetWatched(std::string_view name, bool watched);
    QString LastError() const { return lastError_; }

signals:
    // The names have changed, by Reload() or SetWatched().
    void changed();

private:
    bool Read(QByteArray* text);
    void Take(const QByteArray& text);

    DataFolder folder_;
    QString path_;
    QByteArray text_;
    WatchList list_;
    QString lastError_;
};

} // namespace kevrola
