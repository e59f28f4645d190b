#include "gui/TrayProbe.h"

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
    // Qt registers each item under a name of its own that carries the pid.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    const QString prefix =
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    const QStringList registered = names->registeredServiceNames().value();
    for (const QString& name : registered) {
        if (name.startsWith(prefix))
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
