#include "gui/Pictures.h"

#include <QPixmap>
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

QIcon BothSizes(const QImage& design, const QImage& doubled) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(design));
    icon.addPixmap(QPixmap::fromImage(doubled));
    return icon;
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

QList<QIcon> TrayPictures() {
    const QImage glyph = Picture(":/kevrola/tray.xpm");
    const QImage doubled = Picture(":/kevrola/tray-2x.xpm");
    const QImage normal = Recolour(glyph, Qt::black);
    const QImage normalDoubled = Recolour(doubled, Qt::black);
    QList<QIcon> pictures{BothSizes(normal, normalDoubled)};
    // The others from the normal picture, pixel for pixel.
    for (const QColor& colour : {QColor(255, 0, 0), QColor::fromRgb(OfflineGrey)})
        pictures << BothSizes(Recolour(normal, colour), Recolour(normalDoubled, colour));
    return pictures;
}

QIcon ApplicationIcon() {
    return BothSizes(Picture(":/kevrola/app.xpm"), Picture(":/kevrola/app-2x.xpm"));
}

} // namespace kevrola
