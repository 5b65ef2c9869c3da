#pragma once

#include "support/async.h"

#include <QApplication>
#include <QWidget>

namespace norvelle::testing {

// The dialog of type D shown now, once it is shown (null after the wait).
template <typename D>
D* openDialog(int timeoutMs = 5000)
{
    D* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

} // namespace norvelle::testing
