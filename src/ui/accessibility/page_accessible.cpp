/*
 * Reads a page as a Form whose name is pageTitle, asked anew each time a reader asks.
 */
#include "ui/accessibility/page_accessible.h"

#include "ui/accessibility/named_accessible.h"
#include "ui/page_title.h"

#include <QWidget>

namespace norvelle {

void readAsPage(QWidget* page)
{
    readAsNamed<QWidget>(page, QAccessible::Form, [](const QWidget& shown) { return pageTitle(&shown); });
}

} // namespace norvelle
