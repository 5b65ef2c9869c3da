#include "ui/placeholder_screen.h"

#include "ui/app_theme.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int statusBarHeight = 56;
constexpr double titlePointSize = 24;

} // namespace

PlaceholderScreen::PlaceholderScreen(const QString& title, StatusBarSlot statusBarSlot, std::function<void()> goBack,
                                     QWidget* parent)
    : QWidget(parent), m_title(title)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The top row: the status bar's place on working screens, and the way back.
    auto* top = new QWidget(this);
    // The height is fixed whether the row is reserved or not, so the title starts at the same
    // height on both kinds of screen.
    top->setFixedHeight(statusBarHeight);
    if (statusBarSlot == StatusBarSlot::Reserved) {
        m_statusBarSlot = top;
        m_statusBarSlot->setObjectName(QStringLiteral("statusBarSlot"));
    }
    auto* back = makeIconButton(IconGlyph::Back, QStringLiteral("رجوع"), top);
    back->setShortcut(Qt::Key_Escape);
    // goBack is moved into the lambda and checked on each click, so an empty function makes the
    // button and Esc do nothing instead of throwing.
    connect(back, &QToolButton::clicked, this, [goBack = std::move(goBack)] {
        if (goBack)
            goBack();
    });
    m_back = back;
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(back);
    row->addStretch(1);
    layout->addWidget(top);

    auto* label = new QLabel(title, this);
    // Plain text, so a title is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 0, 16, 0);
    QFont font = label->font();
    font.setPointSizeF(titlePointSize);
    font.setBold(true);
    label->setFont(font);
    // Stretch 1 gives the title all the height under the top row.
    layout->addWidget(label, 1);
}

} // namespace norvelle
