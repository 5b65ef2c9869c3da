/*
 * Lays out three action columns, each a button over a wrapped grey hint, in a responsive row, with
 * a busy ring below. Button clicks are only re-emitted as signals, so the screen that owns the
 * card starts the work. Which of the row and the ring is visible follows the application-wide
 * DataOperationFlag: its changed signal swaps them, and the constructor applies the flag's current
 * state.
 */
#include "screens/settings/data_management_card.h"

#include "screens/settings/data_operation_flag.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/busy_indicator.h"
#include "ui/icon_text_button.h"
#include "ui/painted_icon.h"
#include "ui/responsive_row.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Below this width the three actions stand one under the other.
constexpr int kActionsSideBySideFrom = 600;

// Stacks the button over its hint. The trailing stretch keeps the columns top-aligned when hints
// wrap to different heights.
QWidget* action(QPushButton* button, const QString& hint)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::fieldSpacing);
    layout->addWidget(button);
    auto* note = new QLabel(hint);
    note->setWordWrap(true);
    note->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    layout->addWidget(note);
    layout->addStretch();
    return column;
}

// The icon is painted in the given colour. For example, the clearing action uses the error colour
// to match its destructive-text role.
QPushButton* actionButton(IconGlyph glyph, const QString& text, const char* role, QRgb colour)
{
    auto* button = new IconTextButton(paintedIcon(glyph, QColor::fromRgba(colour)), text);
    button->setProperty(ThemeProperty::role, role);
    return button;
}

} // namespace

DataManagementCard::DataManagementCard(QWidget* parent)
    : QWidget(parent), m_busy(new BusyIndicator(ThemeSize::busyRing)),
      m_export(actionButton(IconGlyph::Forward, QStringLiteral("نسخ احتياطي"), ThemeRole::outlinedButton,
                            AppColors::text)),
      m_restore(actionButton(IconGlyph::Back, QStringLiteral("استعادة نسخة"), ThemeRole::outlinedButton,
                             AppColors::text)),
      m_clear(actionButton(IconGlyph::Sweep, QStringLiteral("تفريغ البيانات"), ThemeRole::destructiveText,
                           AppColors::error))
{
    auto* row = new ResponsiveRow(kActionsSideBySideFrom);
    row->addWidget(action(m_export, QStringLiteral("حفظ كل بيانات الشركة في ملف.")));
    row->addWidget(action(m_restore, QStringLiteral("من ملف نسخة أو قاعدة بيانات لنفس رقم المستفيد.")));
    row->addWidget(action(m_clear, QStringLiteral("حذف الورديات والمبيعات مع إبقاء الأصناف والأقسام.")));
    // Kept as a plain widget because showBusy and showsBusy only hide, show and query it.
    m_actions = row;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_actions);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);

    connect(m_export, &QPushButton::clicked, this, &DataManagementCard::exportRequested);
    connect(m_restore, &QPushButton::clicked, this, &DataManagementCard::restoreRequested);
    connect(m_clear, &QPushButton::clicked, this, &DataManagementCard::clearRequested);
    DataOperationFlag& flag = DataOperationFlag::instance();
    connect(&flag, &DataOperationFlag::changed, this, &DataManagementCard::showBusy);
    // Applies the flag's state at once, because changed only reports later transitions. A card
    // built while an operation is running therefore starts busy.
    showBusy(flag.isSet());
}

bool DataManagementCard::showsBusy() const
{
    // Busy is read back from the row's hidden state, which showBusy always sets together with the
    // ring's visibility.
    return m_actions->isHidden();
}

void DataManagementCard::showBusy(bool busy)
{
    m_actions->setHidden(busy);
    // The ring and the row are never visible together, so no button can start a second operation
    // while one runs.
    m_busy->setVisible(busy);
}

} // namespace norvelle
