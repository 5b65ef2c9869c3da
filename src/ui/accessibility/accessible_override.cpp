/*
 * Keeps a table from object to interface maker, which one factory installed with the toolkit looks
 * up, so the maker's answer comes before the toolkit's own. overrideAccessible() installs that
 * factory, lets go of any interface already made for the object, stores the maker, and drops the
 * entry when the object is destroyed; hasAccessibleOverride() reads the same table.
 */
#include "ui/accessibility/accessible_override.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace norvelle {

namespace {

using MakeAccessible = std::function<QAccessibleInterface*(QObject*)>;

QHash<const QObject*, MakeAccessible>& accessibleOverrides()
{
    static QHash<const QObject*, MakeAccessible> objects;
    return objects;
}

QAccessibleInterface* accessibleOverrideFactory(const QString&, QObject* object)
{
    const auto found = accessibleOverrides().constFind(object);
    // Null for an object with no entry leaves the answer to the toolkit's other factories and its
    // own.
    return found == accessibleOverrides().cend() ? nullptr : (*found)(object);
}

} // namespace

void installAccessibleFactoryOnce(AccessibleFactory factory)
{
    // Keyed by the function's address, so giving the same function again installs nothing.
    static QSet<AccessibleFactory> installed;
    if (installed.contains(factory))
        return;
    installed.insert(factory);
    QAccessible::installFactory(factory);
}

void overrideAccessible(QObject* object, MakeAccessible make)
{
    installAccessibleFactoryOnce(&accessibleOverrideFactory);
    if (QAccessibleInterface* before = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(before));
    accessibleOverrides().insert(object, std::move(make));
    // The lambda keeps only the pointer, to find the entry, never to use the object.
    QObject::connect(object, &QObject::destroyed, qApp, [object] { accessibleOverrides().remove(object); });
}

bool hasAccessibleOverride(const QObject* object)
{
    return accessibleOverrides().contains(object);
}

} // namespace norvelle
