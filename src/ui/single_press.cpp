#include "ui/single_press.h"

#include <QAbstractButton>
#include <QEvent>

namespace norvelle {

namespace {

// The toolkit delivers the second press of a double click as a press and
// then a double click: the double click takes the press back, and what the
// mouse does until it is released (a slight move would press it again) is
// the button's no more.
class SecondPressOfDoubleClick : public QObject {
public:
    explicit SecondPressOfDoubleClick(QAbstractButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            m_button->setDown(false);
            m_lettingGo = true;
            return true;
        case QEvent::MouseMove:
            return m_lettingGo;
        case QEvent::MouseButtonRelease:
            // Released while not down, the button does not click.
            if (m_lettingGo)
                m_button->setDown(false);
            m_lettingGo = false;
            return false;
        case QEvent::MouseButtonPress:
            m_lettingGo = false;
            return false;
        default:
            return false;
        }
    }

private:
    QAbstractButton* m_button;
    bool m_lettingGo = false;
};

} // namespace

void pressOnceOnDoubleClick(QAbstractButton* button)
{
    button->installEventFilter(new SecondPressOfDoubleClick(button));
}

} // namespace norvelle
