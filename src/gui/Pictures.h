#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

namespace kevrola {

inline constexpr int TrayPictureSize = 32;
inline constexpr int NormalPicture = 0;
inline constexpr int NewsPicture = 1;

// The glyph with every pixel in `colour`, each keeping its own opacity, so two
// recolourings of one glyph match pixel for pixel.
QImage Recolour(const QImage& glyph, const QColor& colour);

// The tray's pictures, 32 x 32 with a transparent background: the glyph in
// black (NormalPicture), then the same glyph in pure red (NewsPicture).
QList<QPixmap> TrayPictures();

QIcon ApplicationIcon();

} // namespace kevrola
