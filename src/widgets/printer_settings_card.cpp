/*
 * Shows a printer chooser for each category and one for the customer receipt, editing a
 * PrinterChoices copy that the owner reads back through choices(). render rebuilds the whole
 * content whenever the printer list arrives, the category list is replaced, or the live category
 * query updates or fails. Each chooser writes the user's pick straight into m_choices through a
 * callback, and every rebuilt chooser starts from m_choices, so picks made before a rebuild
 * survive it. Until setPrinters is called only a busy ring shows; while categories are still
 * loading, a ring stands in for their rows.
 */
#include "widgets/printer_settings_card.h"

#include "ui/choice_box.h"
#include "ui/app_theme.h"
#include "ui/busy_indicator.h"
#include "ui/responsive_row.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace norvelle {

PrinterSettingsCard::PrinterSettingsCard(PrinterChoices choices, QWidget* parent)
    : QWidget(parent), m_choices(std::move(choices)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    render();
}

QString PrinterSettingsCard::defaultPrinterText()
{
    return QStringLiteral("الطابعة الافتراضية");
}

void PrinterSettingsCard::setPrinters(std::vector<SystemPrinter> printers)
{
    m_printers = std::move(printers);
    m_loadingPrinters = false;
    // The first call ends the loading state for good; later calls only replace the list and
    // rebuild.
    render();
}

void PrinterSettingsCard::setCategories(LiveList<LocalCategory> categories)
{
    // Giving the same list again does nothing, so its signals are not connected a second time.
    if (categories == m_categories)
        return;
    // Drops this card's connections to the old query first, so the old list can no longer trigger
    // a render.
    if (m_categories)
        m_categories->disconnect(this);
    m_categories = std::move(categories);
    if (m_categories) {
        connect(m_categories.get(), &db::LiveQueryBase::updated, this, &PrinterSettingsCard::render);
        connect(m_categories.get(), &db::LiveQueryBase::failed, this, &PrinterSettingsCard::render);
    }
    render();
}

void PrinterSettingsCard::render()
{
    // Never called from a chooser's own signal, so the old content can go now.
    delete m_content;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);
    m_content = content;
    m_layout->addWidget(content);

    if (m_loadingPrinters) {
        column->addWidget(new BusyIndicator(ThemeSize::busyRing), 0, Qt::AlignHCenter);
        return;
    }

    // Loading means a query exists with no value and no error yet; a null query passes both checks
    // and falls to the rows branch.
    const bool loading = m_categories && !m_categories->value() && m_categories->lastError().isEmpty();
    if (loading) {
        column->addWidget(new BusyIndicator(ThemeSize::busyRing), 0, Qt::AlignHCenter);
    } else if (m_categories && !m_categories->lastError().isEmpty()) {
        auto* error = new QLabel(QStringLiteral("خطأ في تحميل التصنيفات: ") + m_categories->lastError());
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        error->setProperty(ThemeProperty::role, ThemeRole::errorText);
        column->addWidget(error);
    } else {
        const std::vector<LocalCategory> categories = rowsOf(m_categories);
        if (categories.empty()) {
            auto* note = new QLabel(QStringLiteral("لا توجد تصنيفات بعد. أضف تصنيفات من شاشة الأصناف."));
            note->setWordWrap(true);
            note->setProperty(ThemeProperty::role, ThemeRole::mutedText);
            column->addWidget(note);
        }
        for (const LocalCategory& category : categories) {
            auto* row = new ResponsiveRow(360);
            auto* name = new ElidedLabel;
            name->setFullText(category.name);
            name->setProperty(ThemeProperty::role, ThemeRole::strongText);
            QComboBox* chooser = makeChooser(QStringLiteral("طابعة ") + category.name, m_choices.categoryPrinter(category.id),
                                             [this, id = category.id](std::optional<QString> printer) {
                                                 m_choices.setCategoryPrinter(id, printer);
                                             });
            name->setBuddy(chooser);
            row->addWidget(name, 2);
            row->addWidget(chooser, 3);
            column->addWidget(row);
        }
    }

    const QString customerReceipt = QStringLiteral("طابعة فاتورة الزبون");
    QLabel* heading = plainLabel(customerReceipt, ThemeRole::strongText);
    QComboBox* customerChooser = makeChooser(customerReceipt, m_choices.customerReceiptPrinter(),
                                             [this](std::optional<QString> printer) {
                                                 m_choices.setCustomerReceiptPrinter(std::move(printer));
                                             });
    heading->setBuddy(customerChooser);
    column->addWidget(heading);
    column->addWidget(customerChooser);
}

QComboBox* PrinterSettingsCard::makeChooser(const QString& purpose, const std::optional<QString>& bound,
                                            std::function<void(std::optional<QString>)> choose)
{
    auto* chooser = new ChoiceBox;
    // What the chooser is for, besides the printer it shows: some screen
    // readers take it from here, others from the label it is the buddy of.
    chooser->setAccessibleName(purpose);
    chooser->setPlaceholderText(defaultPrinterText());
    // This default entry has no item data, which the activated handler turns into no printer.
    chooser->addItem(defaultPrinterText());
    // Index 0 stays selected when no printer is stored or the stored name is not listed; with
    // duplicate names the last match wins. An unlisted stored name shows as the default but stays
    // in m_choices until the user picks.
    int selected = 0;
    for (const SystemPrinter& printer : m_printers) {
        chooser->addItem(printer.name, printer.name);
        if (bound && printer.name == *bound)
            selected = chooser->count() - 1;
    }
    chooser->setCurrentIndex(selected);
    // activated fires only on a user's choice, not on setCurrentIndex, so building a chooser never
    // writes to m_choices.
    connect(chooser, &QComboBox::activated, this, [chooser, choose = std::move(choose)](int index) {
        const QVariant name = chooser->itemData(index);
        choose(name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt);
    });
    return chooser;
}

} // namespace norvelle
