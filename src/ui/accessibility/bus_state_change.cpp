#include "ui/accessibility/bus_state_change.h"

#include <QAccessible>
#include <QString>

#ifdef Q_OS_LINUX
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#endif

namespace norvelle {

#ifdef Q_OS_LINUX

namespace {

// The name under which the toolkit's bridge keeps its connection to the
// accessibility bus, and where it puts the objects it serves there.
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kObjectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

// An object as AT-SPI refers to one: the bus name of its program and its path.
QDBusArgument objectReference(const QDBusConnection& bus, const QString& path)
{
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return reference;
}

} // namespace

void tellStateChanged(QAccessibleInterface* object, const QString& state, bool on)
{
    if (!object || !object->isValid() || !QAccessible::isActive())
        return;
    QDBusConnection bus(kBridgeConnection);
    if (!bus.isConnected())
        return;
    const QString path = kObjectPathPrefix + QString::number(QAccessible::uniqueId(object));
    QDBusMessage event =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    // What changed, to what, a spare number, no data, and the program's root.
    event << state << int(on) << 0 << QVariant::fromValue(QDBusVariant(0))
          << QVariant::fromValue(objectReference(bus, kObjectPathPrefix + QStringLiteral("root")));
    bus.send(event);
}

#else

void tellStateChanged(QAccessibleInterface*, const QString&, bool) {}

#endif

} // namespace norvelle
