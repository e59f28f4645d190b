#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>

namespace kevrola {

// The tray pictures by their index in the image list, the numbers the tray
// calls pass.
enum TrayPicture : int { NormalPicture = 0, NewsPicture = 1, OfflinePicture = 2 };

// The colour of the glyph while the status server cannot be reached.
inline constexpr QRgb OfflineGrey = 0xff808080;

// The glyph with every pixel in `colour`, each keeping its own opacity, so two
// recolourings of one glyph match pixel for pixel.
QImage Recolour(const QImage& glyph, const QColor& colour);

// The tray's pictures with a transparent background: the glyph in black
// (NormalPicture), then the same glyph in pure red (NewsPicture), then in grey
// (OfflinePicture). Each holds the 32 x 32 design picture and the same design
// at 64 x 64, which a panel scaled to twice the size shows instead of a blurred
// enlargement.
QList<QIcon> TrayPictures();

// The program's picture, at 32 x 32 and 64 x 64 like the tray's.
QIcon ApplicationIcon();

} // namespace kevrola
