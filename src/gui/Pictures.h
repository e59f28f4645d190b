#pragma once

#include "core/TrayLook.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QString>

namespace kevrola {

// The tray pictures by their index in the image list, the numbers the tray
// calls pass.
enum TrayPicture : int { NormalPicture = 0, NewsPicture = 1, OfflinePicture = 2 };

// The colour of the glyph while the status server cannot be reached.
inline constexpr QRgb OfflineGrey = 0xff808080;
// The glyph of the dark style, for light panels, and of the light one, for
// dark panels: the usual foregrounds of symbolic icons, so the icon sits with
// its neighbours rather than standing out in pure black or white.
inline constexpr QRgb DarkGlyph = 0xff2e3436;
inline constexpr QRgb LightGlyph = 0xffeeeeec;
inline constexpr QRgb NewsRed = 0xffff0000;

// The sizes a panel asks for: the design's two, and the smaller ones a count
// is drawn at so that its digits are not scaled into a blur.
inline constexpr int CountSizes[] = {16, 22, 24, 32, 64};

// The glyph with every pixel in `colour`, each keeping its own opacity, so two
// recolourings of one glyph match pixel for pixel.
QImage Recolour(const QImage& glyph, const QColor& colour);

// Light or dark for auto, by the desktop's colours: a dark window colour
// means a dark panel. Other styles stay as they are.
IconStyle ResolveStyle(IconStyle style, const QPalette& palette);
// The glyph's colour in each picture of a style (auto as ResolveStyle takes
// it with the application's palette).
QRgb GlyphColour(IconStyle style, TrayPicture picture);

// The tray's pictures with a transparent background: the glyph in the style's
// colour (NormalPicture; black for color, the design's), then the same glyph
// in pure red (NewsPicture), then in grey (OfflinePicture). Each holds the
// 32 x 32 design picture and the same design at 64 x 64, which a panel scaled
// to twice the size shows instead of a blurred enlargement.
QList<QIcon> TrayPictures(IconStyle style = IconStyle::Color);

// A picture of TrayPictures with `count` in a badge at its lower right, drawn
// at each of CountSizes in a pixel font scaled by whole pixels.
QIcon CountedPicture(IconStyle style, TrayPicture picture, int count);

// `count` in at most `maxChars` characters: in full where it fits, else
// rounded down to thousands ("12k") or millions ("3M").
QString CountLabel(int count, int maxChars);

// The program's picture, at 32 x 32 and 64 x 64 like the tray's.
QIcon ApplicationIcon();

} // namespace kevrola
