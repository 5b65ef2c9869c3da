/*
 * Shows one row per expense type of the chosen item and keeps each type's quantity field while the
 * list changes. ExpenseTypesSource supplies a live model for the item, and each stateChanged runs
 * showTypes. showTypes sets the StateView and gives the fields of rows about to go back to the
 * card. It then passes the ids to KeyedRows, which keeps existing rows by key, builds new ones
 * with makeRow and refreshes each name label. m_fields holds one field per type id, made on first
 * use by quantityField; m_buttons is rebuilt after every pass.
 */
#include "screens/inventory/expense_entry_card.h"

#include "screens/inventory/expense_types_source.h"
#include "screens/inventory/items_card.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/keyed_rows.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/state_view.h"
#include "ui/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int kQuantityWidth = 90;

} // namespace

ExpenseEntryCard::ExpenseEntryCard(ProviderGraph& providers, QWidget* parent)
    : Card(QStringLiteral("تسجيل مصروف"), parent),
      m_types(new ExpenseTypesSource(providers, {}, this)),
      m_rowsBox(new QWidget),
      m_rows(new QVBoxLayout(m_rowsBox)),
      m_shown(std::make_unique<KeyedRows>(m_rows))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(ThemeSize::fieldSpacing);
    // The StateView wraps the rows box and switches between it, an empty message and an error.
    m_state = new StateView(m_rowsBox, QStringLiteral("لا توجد بنود مصروفات لهذا الصنف - أضفها من شاشة إدارة الأصناف."));
    addWidget(m_state);
    connect(m_types->model(), &LiveTableModelBase::stateChanged, this, &ExpenseEntryCard::showTypes);
}

ExpenseEntryCard::~ExpenseEntryCard() = default;

void ExpenseEntryCard::setItemId(const std::optional<QString>& itemId)
{
    m_types->setItemId(itemId);
}

NumberField* ExpenseEntryCard::quantityField(const QString& typeId)
{
    // operator[] inserts a null entry for a new id; a QPointer becomes null when its field is
    // deleted, so a deleted field is simply made again.
    QPointer<NumberField>& field = m_fields[typeId];
    if (!field) {
        // Parented to the card rather than to a row, so the field and its text survive the row; it
        // stays hidden until a row takes it.
        field = new NumberField(this);
        field->setPlaceholderText(QStringLiteral("الكمية"));
        field->setAccessibleName(QStringLiteral("الكمية"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setFixedWidth(kQuantityWidth);
        field->hide();
    }
    return field;
}

QToolButton* ExpenseEntryCard::addButton(const QString& typeId) const
{
    return m_buttons.value(typeId);
}

void ExpenseEntryCard::showTypes()
{
    // types stays empty unless the model is Ready, so while loading and on error every row is
    // removed.
    const LiveTableModel<LocalRawExpenseType>* model = m_types->model();
    std::vector<LocalRawExpenseType> types;
    switch (model->state()) {
    case LiveTableModelBase::State::Loading:
        // Nothing stands here while the list loads.
        m_state->showContent();
        break;
    case LiveTableModelBase::State::Error:
        m_state->showError(model->error());
        break;
    case LiveTableModelBase::State::Ready:
        types = model->rows();
        if (types.empty())
            m_state->showEmpty();
        else
            m_state->showContent();
        break;
    }
    QStringList ids;
    for (const LocalRawExpenseType& type : types)
        ids.append(type.id);
    // The fields outlive their rows: a row about to go gives its field back
    // to the card first.
    for (int row = 0; row < m_shown->count(); ++row) {
        // Only rows whose key is missing from the new ids give their fields back; rows that stay
        // keep theirs.
        if (ids.contains(m_shown->key(row)))
            continue;
        if (NumberField* field = m_fields.value(m_shown->key(row))) {
            field->hide();
            // Moving the field back to the card before KeyedRows deletes the row keeps it from
            // being deleted along with the row.
            field->setParent(this);
        }
    }
    // A type's row stays while the list changes, where a reader may sit.
    m_shown->show(
        ids, [this, &ids](int row) { return makeRow(ids[row]); },
        [&types](QWidget* row, int index) {
            // ids were taken from types in the same order, so types[index] is the type of the row
            // at that index.
            const LocalRawExpenseType& type = types[size_t(index)];
            auto* name = row->findChild<ElidedLabel*>();
            const QString text = type.name + QStringLiteral(" (") + ledgerMoney(type.unitPrice) + QStringLiteral("/وحدة)");
            // Setting the text only when it differs avoids redrawing rows whose name and price are
            // unchanged.
            if (name->fullText() != text)
                name->setFullText(text);
        });
    // Rebuilt from the rows now shown, so addButton returns null for a type whose row has gone.
    m_buttons.clear();
    for (int row = 0; row < m_shown->count(); ++row)
        m_buttons.insert(m_shown->key(row), m_shown->row(row)->findChild<QToolButton*>());
}

QWidget* ExpenseEntryCard::makeRow(const QString& typeId)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts empty; the update callback in showTypes fills it with the name and unit price.
    layout->addWidget(new ElidedLabel, 1);
    NumberField* field = quantityField(typeId);
    layout->addWidget(field);
    // quantityField hides a newly made field, and a field given back by a removed row is hidden
    // too, so a row must show it.
    field->show();
    QToolButton* add = makeIconButton(IconGlyph::Plus, QStringLiteral("تسجيل المصروف"), row);
    add->setIcon(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::warning)));
    // The type as it stands when the button is pressed (its price may have changed).
    connect(add, &QToolButton::clicked, this, [this, typeId] {
        // The type is looked up by id among the model's current rows at click time; if it is no
        // longer there, nothing is emitted.
        for (const LocalRawExpenseType& type : m_types->model()->rows())
            if (type.id == typeId)
                Q_EMIT addRequested(type);
    });
    layout->addWidget(add);
    return row;
}

} // namespace norvelle
