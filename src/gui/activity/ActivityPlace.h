#pragma once

#include "gui/activity/ActivityPanel.h"

#include <QRect>
#include <QString>
#include <optional>

namespace kevrola {

// Where the Activity window was, how large, and which range it showed, kept
// in the data folder's "kevrola.ini" in a group of its own:
//
//     [activity-window]
//     geometry=640x420+108+90
//     range=week
//
// The settings' check at start-up reads only the options' keys, so nothing
// here can make a start fail; a value that is damaged, or a place off every
// screen, is ignored and the window comes at its default.
struct ActivityPlace {
    std::optional<QRect> geometry;
    std::optional<ActivityPanel::Range> range;

    static ActivityPlace Read(const QString& settingsFile);
    // False when the file could not be written; the window goes on as it is.
    static bool Write(const QString& settingsFile, const ActivityPlace& place);

    // "640x420+108+90": width, height, left, top; none for anything else.
    static std::optional<QRect> ParseGeometry(const QString& text);
    static QString GeometryText(const QRect& geometry);
    static std::optional<ActivityPanel::Range> ParseRange(const QString& text);
    static QString RangeText(ActivityPanel::Range range);
};

} // namespace kevrola
