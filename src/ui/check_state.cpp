#include "ui/check_state.h"

#include <QAbstractButton>
#include <QPointer>

namespace norvelle {

void followCheckState(QAbstractButton* button, std::function<bool()> held, std::function<void(bool wanted)> asked)
{
    button->setCheckable(true);
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [button, held = std::move(held), asked = std::move(asked)](bool checked) {
                         if (checked == held())
                             return; // the owner's own doing, or what it holds already
                         const QPointer<QAbstractButton> alive(button);
                         asked(checked);
                         // The owner may have rebuilt the page under the button.
                         if (alive && alive->isChecked() != held())
                             alive->setChecked(held());
                     });
}

} // namespace norvelle
