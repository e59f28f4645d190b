#include "gui/Pictures.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser must be; the pictures live
// in a static library, whose resources nothing would pull in otherwise.
static void InitPictureResources() {
    Q_INIT_RESOURCE(resources);
}

namespace kevrola {

namespace {

QImage Picture(const char* path) {
    static const bool initialised = (InitPictureResources(), true);
    Q_UNUSED(initialised);
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage Recolour(const QImage& glyph, const QColor& colour) {
    QImage out = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = colour.rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (rgb & RGB_MASK) | (line[x] & ~RGB_MASK);
    }
    return out;
}

QList<QPixmap> TrayPictures() {
    const QImage glyph = Picture(":/kevrola/tray.xpm");
    return {QPixmap::fromImage(Recolour(glyph, Qt::black)),
            QPixmap::fromImage(Recolour(glyph, QColor(255, 0, 0)))};
}

QIcon ApplicationIcon() {
    return QIcon(QPixmap::fromImage(Picture(":/kevrola/app.xpm")));
}

} // namespace kevrola
