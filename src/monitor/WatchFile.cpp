#include "monitor/WatchFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kevrola {

WatchFile::WatchFile(const QString& dataDir, QObject* parent)
    : QObject(parent), path_(QDir(dataDir).filePath(QLatin1String(WatchFileName))) {}

bool WatchFile::Read(QByteArray* text) {
    QFile file(path_);
    if (!file.exists()) {
        text->clear();
        return true;
    }
    const QString shown = QDir::toNativeSeparators(path_);
    // A folder or a pipe in its place would fail or hang the read.
    if (!QFileInfo(file).isFile()) {
        lastError_ = tr("Cannot read the watch list %1: it is not a file").arg(shown);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        lastError_ = tr("Cannot read the watch list %1: %2").arg(shown, file.errorString());
        return false;
    }
    // Read to one byte past the limit, so a file that grows meanwhile is
    // caught too.
    *text = file.read(MaxBytes + 1);
    if (file.error() != QFile::NoError) {
        lastError_ = tr("Cannot read the watch list %1: %2").arg(shown, file.errorString());
        return false;
    }
    if (text->size() > MaxBytes) {
        lastError_ = tr("The watch list %1 is larger than %2 bytes and is not read")
                         .arg(shown)
                         .arg(MaxBytes);
        return false;
    }
    lastError_.clear();
    return true;
}

void WatchFile::Take(const QByteArray& text) {
    if (text == text_)
        return;
    text_ = text;
    list_ = WatchList(std::string_view(text_.constData(), static_cast<std::size_t>(text_.size())));
    emit changed();
}

bool WatchFile::Reload() {
    QByteArray text;
    if (!Read(&text))
        return false;
    Take(text);
    return true;
}

bool WatchFile::SetWatched(std::string_view name, bool watched) {
    QByteArray text;
    if (!Read(&text))
        return false;
    const std::string_view now(text.constData(), static_cast<std::size_t>(text.size()));
    if (watched && !WatchList::Storable(name)) {
        lastError_ = tr("A name that is empty or holds a line break cannot be watched");
        return false;
    }
    const std::string next = watched ? WatchList::Added(now, name) : WatchList::Removed(now, name);
    if (next != now) {
        // Written beside it and then put in its place: a full disk or a crash
        // leaves the old list, never half of one.
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(next.data(), static_cast<qint64>(next.size())) !=
                static_cast<qint64>(next.size()) ||
            !file.commit()) {
            lastError_ = tr("Cannot write the watch list %1: %2")
                             .arg(QDir::toNativeSeparators(path_), file.errorString());
            return false;
        }
    }
    lastError_.clear();
    Take(QByteArray(next.data(), static_cast<qsizetype>(next.size())));
    return true;
}

} // namespace kevrola
