#include "gui/statistics/WatchMenu.h"

#include "gui/lines/FilteredLines.h"
#include "monitor/LocalText.h"
#include "monitor/NewsText.h"
#include "net/VisibleText.h"

#include <QMenu>
#include <string>

namespace kevrola {

WatchMenu::WatchMenu(MemoView* memo, RosterLines* users, WatchFile* watch, QObject* parent)
    : QObject(parent), memo_(memo), users_(users), watch_(watch) {
    connect(memo, &MemoView::contextMenuAboutToShow, this, &WatchMenu::AddEntry);
    users->SetBoldNames([this](std::string_view name) { return watch_ && watch_->Contains(name); });
    connect(watch, &WatchFile::changed, users, &RosterLines::BoldNamesChanged);
}

std::optional<std::string_view> WatchMenu::NameAt(qsizetype line) const {
    if (!memo_ || !users_)
        return std::nullopt;
    LineSource* shown = memo_->Source();
    if (shown == users_)
        return users_->NameAt(line);
    // The find bar shows a selection of the names.
    const auto* found = qobject_cast<FilteredLines*>(shown);
    if (found && found->Base() == users_)
        return users_->NameAt(found->SourceLine(line));
    return std::nullopt;
}

void WatchMenu::AddEntry(QMenu* menu, qsizetype line) {
    const auto shown = NameAt(line);
    if (!shown || !watch_ || !WatchList::Storable(*shown))
        return;
    // A copy: the next poll may replace the table while the menu is open.
    const std::string name(*shown);
    const bool watched = watch_->Contains(name);
    menu->addSeparator();
    QAction* entry = menu->addAction(watched ? tr("Stop watching") : tr("Watch"));
    entry->setObjectName(QStringLiteral("WatchEntry"));
    connect(entry, &QAction::triggered, this, [this, name, watched] {
        if (watch_ && !watch_->SetWatched(name, !watched))
            emit failed(watch_->LastError());
    });
    if (!watched)
        return;
    // The name as the memo shows it, cut short, and with its "&" kept from
    // turning into a shortcut.
    QString label = net::Visible(LocalText(name), NewsText::MaxNameChars);
    label.replace(u'&', QStringLiteral("&&"));
    QAction* sessions = menu->addAction(tr("Sessions of %1…").arg(label));
    sessions->setObjectName(QStringLiteral("SessionsEntry"));
    connect(sessions, &QAction::triggered, this, [this, name] { emit sessionsRequested(name); });
}

} // namespace kevrola
