#pragma once

#include <QString>

namespace kevrola {

// What the program says when there is no tray to show its icon in: that the
// window takes the icon's place, and where the history log is, as the window
// is all the user has to find it by.
QString NoTrayText(const QString& dataDir);

} // namespace kevrola
