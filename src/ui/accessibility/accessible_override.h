#pragma once

#include <functional>

class QAccessibleInterface;
class QObject;
class QString;

namespace norvelle {

// Makes a screen reader read the object through an interface of ours: from
// now on, its accessible interface is the one make() gives (asked before
// the toolkit's own), until the object is destroyed. make() is given the
// object and gives null while it is not (or no longer) of the class it
// expects: an object is asked for again while its destructor runs.
//
// The toolkit announces a widget's changes as it is built (when a reader
// listens) and keeps the interface it made for that: an interface made
// before is let go here, so that the next one asked for is this one.
void overrideAccessible(QObject* object, std::function<QAccessibleInterface*(QObject*)> make);

// True while the object is read through an interface given to overrideAccessible().
bool hasAccessibleOverride(const QObject* object);

// Installs a factory of accessible interfaces the first time it is given,
// and does nothing on later calls: the toolkit would ask it twice.
using AccessibleFactory = QAccessibleInterface* (*)(const QString& className, QObject* object);
void installAccessibleFactoryOnce(AccessibleFactory factory);

} // namespace norvelle
