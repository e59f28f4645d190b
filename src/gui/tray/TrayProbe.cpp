#include "gui/tray/TrayProbe.h"

#include <QSystemTrayIcon>

#if KEVROLA_HAVE_QTDBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>
#endif

namespace kevrola {

namespace {

#if KEVROLA_HAVE_QTDBUS
// Whether Qt would take the StatusNotifier tray now: it wants the watcher on
// the bus, and at least one host (a panel) registered with it.
bool StatusNotifierHostUp(const QDBusConnection& bus) {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    const QDBusConnectionInterface* names = bus.interface();
    if (!names || !names->isServiceRegistered(watcher).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // A watcher that hangs must not hold up the polls for long.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}
#endif

} // namespace

bool TrayIsStatusNotifierItem() {
#if KEVROLA_HAVE_QTDBUS
    // Qt registers the item with the watcher under a bus name of one of its
    // connections: an item whose name belongs to this process is ours.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcher << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QStringList items =
        reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
    const auto pid = static_cast<uint>(QCoreApplication::applicationPid());
    for (const QString& item : items) {
        const QString name = item.section(QLatin1Char('/'), 0, 0);
        if (!name.isEmpty() && names->servicePid(name).value() == pid)
            return true;
    }
#endif
    return false;
}

bool SystemTrayAvailable(bool settled) {
#if KEVROLA_HAVE_QTDBUS
    if (!settled) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && !StatusNotifierHostUp(bus))
            return false;
    }
#else
    (void)settled;
#endif
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace kevrola
