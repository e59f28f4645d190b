#pragma once

#include "gui/lines/RosterLines.h"
#include "gui/memo/MemoView.h"
#include "monitor/WatchFile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QMenu;

namespace kevrola {

// The Users tab's part in the watch list: the context menu over a name offers
// "Watch" or "Stop watching", which changes watch.txt, and for a watched name
// "Sessions of NAME…"; watched names are drawn bold. The name is taken as the roster holds it, byte
// for byte, also while the find bar shows only some of the names.
class WatchMenu : public QObject {
    Q_OBJECT
public:
    WatchMenu(MemoView* memo, RosterLines* users, WatchFile* watch, QObject* parent = nullptr);

    // The name shown as the memo's `line`; null where there is none.
    std::optional<std::string_view> NameAt(qsizetype line) const;

signals:
    // watch.txt could not be changed; it is as it was.
    void failed(const QString& message);
    // The user asked for the sessions of this watched user.
    void sessionsRequested(const std::string& name);

private:
    void AddEntry(QMenu* menu, qsizetype line);

    QPointer<MemoView> memo_;
    QPointer<RosterLines> users_;
    QPointer<WatchFile> watch_;
};

} // namespace kevrola
