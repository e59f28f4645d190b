#pragma once

#include "core/TrayLook.h"
#include "gui/Pictures.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <functional>

namespace kevrola {

// What the tray icon looks like for a state and its counts: the glyph in the chosen style, the
// chosen count in a badge, drawn anew when the desktop switches between light and dark. It
// knows nothing of whether there is an icon or a tray to show it in; the main form does.
class TrayIconLook : public QObject {
    Q_OBJECT
public:
    // `watchedOnline` counts the watched users on, for a badge that shows them.
    TrayIconLook(TrayLook look, std::function<int()> watchedOnline, QObject* parent = nullptr);

    // The pictures by TrayPicture, without a count: the design's image list.
    const QList<QIcon>& Pictures() const { return pictures_; }
    // The picture at `imageIndex`, with the count on it when one is asked for.
    QIcon Picture(int imageIndex, int users, int games) const;
    bool CountsWatched() const { return look_.count == IconCount::Watched; }

signals:
    // The desktop's colours changed, and with them the pictures: what shows must be drawn again.
    void picturesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TrayLook look_;
    std::function<int()> watchedOnline_;
    QList<QIcon> pictures_;
};

} // namespace kevrola
