/*
 * Builds a margin-free vertical column for a placeholder screen. When requested, an empty 56-pixel
 * strip with a fixed object name goes on top; the title follows below it in large, bold, centred
 * plain text.
 */
#include "app/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int statusBarHeight = 56;
constexpr double titlePointSize = 24;

} // namespace

PlaceholderScreen::PlaceholderScreen(const QString& title, StatusBarSlot statusBarSlot, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (statusBarSlot == StatusBarSlot::Reserved) {
        m_statusBarSlot = new QWidget(this);
        m_statusBarSlot->setObjectName(QStringLiteral("statusBarSlot"));
        m_statusBarSlot->setFixedHeight(statusBarHeight);
        layout->addWidget(m_statusBarSlot);
    }
    auto* label = new QLabel(title, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(titlePointSize);
    font.setBold(true);
    label->setFont(font);
    // Stretch factor 1 gives the label all spare height, while the reserved strip keeps its fixed
    // height.
    layout->addWidget(label, 1);
}

} // namespace norvelle
