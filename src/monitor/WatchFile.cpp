#include "monitor/WatchFile.h"

#include <QCoreApplication>
#include <QDir>

namespace kevrola {

WatchFile::WatchFile(const DataFolder& folder, QObject* parent)
    : QObject(parent), folder_(folder), path_(folder_.QtFilePath(WatchFileName)) {}

bool WatchFile::Read(QByteArray* text) {
    const QString shown = QDir::toNativeSeparators(path_);
    QString why;
    // Only a regular file, and only as far as the limit: a pipe in its place would hang the
    // read, a link to a device never end it.
    switch (folder_.ReadAll(WatchFileName, MaxBytes, text, &why)) {
    case HeldFolder::ReadResult::Read:
        break;
    case HeldFolder::ReadResult::Missing:
        text->clear();
        break;
    case HeldFolder::ReadResult::TooLarge:
        lastError_ = tr("The watch list %1 is larger than %2 bytes and is not read")
                         .arg(shown)
                         .arg(MaxBytes);
        return false;
    case HeldFolder::ReadResult::Failed:
        lastError_ = tr("Cannot read the watch list %1: %2").arg(shown, why);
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
        QString why;
        if (!folder_.Replace(WatchFileName,
                             QByteArray(next.data(), static_cast<qsizetype>(next.size())), &why)) {
            lastError_ =
                tr("Cannot write the watch list %1: %2").arg(QDir::toNativeSeparators(path_), why);
            return false;
        }
    }
    lastError_.clear();
    Take(QByteArray(next.data(), static_cast<qsizetype>(next.size())));
    return true;
}

} // namespace kevrola
