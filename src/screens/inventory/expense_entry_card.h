#pragma once

#include "database/tables.h"
#include "ui/card.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace norvelle {

class ExpenseTypesSource;
class KeyedRows;
class NumberField;
class ProviderGraph;
class StateView;

// Records expenses of the chosen item: one row per expense type with its
// unit price, a quantity field and an add button. A type's quantity field is
// made the first time the type shows and keeps its text until the page
// closes, also while other items are chosen.
class ExpenseEntryCard : public Card {
    Q_OBJECT
public:
    ExpenseEntryCard(ProviderGraph& providers, QWidget* parent = nullptr);
    ~ExpenseEntryCard() override;

    void setItemId(const std::optional<QString>& itemId);

    // The quantity field of the type, made now if it was not yet.
    NumberField* quantityField(const QString& typeId);
    // The add button of the type's row, when the row is shown.
    QToolButton* addButton(const QString& typeId) const;
    StateView* stateView() const { return m_state; }

Q_SIGNALS:
    void addRequested(const LocalRawExpenseType& type);

private:
    void showTypes();
    QWidget* makeRow(const QString& typeId);

    ExpenseTypesSource* m_types;
    StateView* m_state;
    QWidget* m_rowsBox;
    QVBoxLayout* m_rows;
    std::unique_ptr<KeyedRows> m_shown;
    QHash<QString, QPointer<NumberField>> m_fields;
    QHash<QString, QPointer<QToolButton>> m_buttons;
};

} // namespace norvelle
