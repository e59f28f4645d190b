#include "gui/Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleHints>
#include <QtGlobal>
#include <algorithm>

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

// The design's glyph, black, at 32 and at 64 pixels.
const QImage& Glyph(bool doubled) {
    static const QImage design = Recolour(Picture(":/kevrola/tray.xpm"), Qt::black);
    static const QImage twice = Recolour(Picture(":/kevrola/tray-2x.xpm"), Qt::black);
    return doubled ? twice : design;
}

// Digits and the few signs a count needs, 3 x 5 pixels each, a row a string.
struct PixelGlyph {
    char sign;
    const char* rows[5];
};
constexpr PixelGlyph PixelFont[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'k', {"#..", "#.#", "##.", "#.#", "#.#"}}, {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'+', {"...", ".#.", "###", ".#.", "..."}},
};
constexpr int PixelWidth = 3;
constexpr int PixelHeight = 5;

const PixelGlyph* PixelGlyphOf(QChar sign) {
    for (const PixelGlyph& glyph : PixelFont)
        if (QLatin1Char(glyph.sign) == sign)
            return &glyph;
    return nullptr;
}

// How many characters fit across `size` pixels at `scale` pixels a font pixel.
int CharsAcross(int size, int scale) {
    // Each character and the gap after it, less the last gap.
    return (size / scale + 1) / (PixelWidth + 1);
}

QImage DrawCount(const QImage& glyph, int size, QRgb colour, int count) {
    QImage image = size == glyph.width()
                       ? glyph.copy()
                       : glyph.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = Recolour(image, QColor::fromRgb(colour));
    const int scale = std::max(1, size / 16);
    const QString label = CountLabel(count, CharsAcross(size, scale));
    const int textWidth = (label.size() * (PixelWidth + 1) - 1) * scale;
    const int textHeight = PixelHeight * scale;
    const int badgeWidth = std::min(size, textWidth + 2 * scale);
    const int badgeHeight = textHeight + 2 * scale;
    const QRect badge(size - badgeWidth, size - badgeHeight, badgeWidth, badgeHeight);
    // The text in whichever of black and white stands out from the badge.
    const QColor ink = qGray(colour) >= 128 ? Qt::black : Qt::white;

    QPainter painter(&image);
    // A clear seam parts the badge from the glyph it covers.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(badge.adjusted(-scale, -scale, 0, 0), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(badge, QColor::fromRgb(colour));
    int x = badge.left() + (badgeWidth - textWidth) / 2;
    const int y = badge.top() + scale;
    for (const QChar sign : label) {
        if (const PixelGlyph* glyph = PixelGlyphOf(sign))
            for (int row = 0; row < PixelHeight; ++row)
                for (int column = 0; column < PixelWidth; ++column)
                    if (glyph->rows[row][column] == '#')
                        painter.fillRect(x + column * scale, y + row * scale, scale, scale, ink);
        x += (PixelWidth + 1) * scale;
    }
    return image;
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

IconStyle ResolveStyle(IconStyle style, const QPalette& palette) {
    if (style != IconStyle::Auto)
        return style;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The desktop's own word where Qt can read it; the palette otherwise.
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return IconStyle::Light;
    case Qt::ColorScheme::Light:
        return IconStyle::Dark;
    default:
        break;
    }
#endif
    return palette.color(QPalette::Window).lightness() < 128 ? IconStyle::Light : IconStyle::Dark;
}

QRgb GlyphColour(IconStyle style, TrayPicture picture) {
    if (picture == NewsPicture)
        return NewsRed;
    if (picture == OfflinePicture)
        return OfflineGrey;
    switch (ResolveStyle(style, QGuiApplication::palette())) {
    case IconStyle::Light:
        return LightGlyph;
    case IconStyle::Dark:
        return DarkGlyph;
    default:
        return 0xff000000;
    }
}

QList<QIcon> TrayPictures(IconStyle style) {
    QList<QIcon> pictures;
    // Each from the design's glyph, pixel for pixel.
    for (TrayPicture picture : {NormalPicture, NewsPicture, OfflinePicture}) {
        const QColor colour = QColor::fromRgb(GlyphColour(style, picture));
        pictures << BothSizes(Recolour(Glyph(false), colour), Recolour(Glyph(true), colour));
    }
    return pictures;
}

QIcon CountedPicture(IconStyle style, TrayPicture picture, int count) {
    const QRgb colour = GlyphColour(style, picture);
    QIcon icon;
    for (const int size : CountSizes)
        icon.addPixmap(QPixmap::fromImage(DrawCount(Glyph(size > 32), size, colour, count)));
    return icon;
}

QString CountLabel(int count, int maxChars) {
    count = std::max(0, count);
    QString label = QString::number(count);
    if (label.size() <= maxChars)
        return label;
    label = QString::number(count / 1000) + QLatin1Char('k');
    if (label.size() <= maxChars)
        return label;
    label = QString::number(count / 1000000) + QLatin1Char('M');
    if (label.size() <= maxChars)
        return label;
    // Beyond any roster; still no wider than the icon.
    return QString(std::max(0, maxChars - 1), QLatin1Char('9')) + QLatin1Char('+');
}

QIcon ApplicationIcon() {
    return BothSizes(Picture(":/kevrola/app.xpm"), Picture(":/kevrola/app-2x.xpm"));
}

} // namespace kevrola
