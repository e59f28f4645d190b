#pragma once

namespace kevrola {

// The program's answer to "is there a tray to show the icon in", a
// TrayWatch::Probe. Qt picks between the StatusNotifier tray on the session
// bus and the X11 tray once per process, at its first tray call, and never
// looks again: asked while a panel that shows StatusNotifier items is still
// starting, it would keep to the X11 tray for good. So until the grace period
// is over (`settled`), Qt is asked only when a StatusNotifier host is up
// already or when there is no session bus that could bring one.
bool SystemTrayAvailable(bool settled);

// Whether this process's tray icon is a StatusNotifier item on the session
// bus, whose messages go to the desktop's notification service, which reads
// markup in them. False for the X11 tray, whose balloon Qt draws as plain text.
bool TrayIsStatusNotifierItem();

} // namespace kevrola
