#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

namespace kevrola {

// The tray pictures by their index in the image list, the numbers the tray
// calls pass.
enum TrayPicture : int { NormalPicture = 0, NewsPicture = 1 };

// The glyph with every pixel in `colour`, each keeping its own opacity, so two
// recolourings of one glyph match pixel for pixel.
QImage Recolour(const QImage& glyph, const QColor& colour);

// The tray's pictures, 32 x 32 with a transparent background: the glyph in
// black (NormalPicture), then the same glyph in pure red (NewsPicture).
QList<QPixmap> TrayPictures();

QIcon ApplicationIcon();

} // namespace kevrola
