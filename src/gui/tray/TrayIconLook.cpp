#include "gui/tray/TrayIconLook.h"

#include <QApplication>
#include <QEvent>
#include <utility>

namespace kevrola {

TrayIconLook::TrayIconLook(TrayLook look, std::function<int()> watchedOnline, QObject* parent)
    : QObject(parent), look_(look), watchedOnline_(std::move(watchedOnline)),
      pictures_(TrayPictures(look.style)) {
    // A desktop that switches between light and dark tells the program by a new palette,
    // sent to the application alone: the main form, never shown, has no window to hear it
    // through.
    if (look_.style == IconStyle::Auto)
        qApp->installEventFilter(this);
}

QIcon TrayIconLook::Picture(int imageIndex, int users, int games) const {
    if (look_.count == IconCount::None || imageIndex < 0 || imageIndex >= pictures_.size())
        return pictures_.value(imageIndex);
    const int count = look_.count == IconCount::Users   ? users
                      : look_.count == IconCount::Games ? games
                      : watchedOnline_                  ? watchedOnline_()
                                                        : 0;
    return CountedPicture(look_.style, static_cast<TrayPicture>(imageIndex), count);
}

bool TrayIconLook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        pictures_ = TrayPictures(look_.style);
        emit picturesChanged();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kevrola
