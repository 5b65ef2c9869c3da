#include "ui/accessibility/choice_changes.h"

#include "ui/accessibility/bus_state_change.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace norvelle {

namespace {

class ChoiceChangeTeller : public QObject {
public:
    explicit ChoiceChangeTeller(QComboBox* box) : QObject(box), m_box(box), m_view(box->view())
    {
        setObjectName(kName);
        m_view->installEventFilter(this);
        connect(box, &QComboBox::currentIndexChanged, this, &ChoiceChangeTeller::held);
    }

    static constexpr const char* kName = "norvelle_choice_change_teller";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The list shows and hides with the popup that holds it. Its events
        // come also while the drop-down is being destroyed, when it is no
        // longer one to ask anything of: the list is known from before.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched == m_view) {
            const bool open = event->type() == QEvent::Show;
            tellStateChanged(QAccessible::queryAccessibleInterface(m_box), QStringLiteral("expanded"), open);
            if (!open) {
                // An entry chosen in the list is taken right after it closes,
                // as the focus comes back: that focus says it.
                m_listJustClosed = true;
                QTimer::singleShot(0, this, [this] { m_listJustClosed = false; });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void held(int entry)
    {
        if (entry < 0 || !QAccessible::isActive() || !m_box->hasFocus() || m_box->view()->isVisible()
            || m_listJustClosed)
            return;
        QAccessibleInterface* dropDown = QAccessible::queryAccessibleInterface(m_box);
        QAccessibleInterface* taken = dropDown ? dropDown->child(entry) : nullptr;
        if (!taken || !taken->state().focused)
            return;
        QAccessibleEvent focus(taken, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }

    QComboBox* m_box;
    QAbstractItemView* m_view; // the list watched, the drop-down's when this began
    bool m_listJustClosed = false;
};

} // namespace

void tellChoiceChanges(QComboBox* box)
{
    if (box && !box->findChild<QObject*>(QLatin1String(ChoiceChangeTeller::kName), Qt::FindDirectChildrenOnly))
        new ChoiceChangeTeller(box);
}

} // namespace norvelle
