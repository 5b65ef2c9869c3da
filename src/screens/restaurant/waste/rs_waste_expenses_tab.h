#pragma once

#include <QWidget>

namespace norvelle {

struct AppContext;
class ChoiceRow;
class RsExpensesSection;
class RsWasteSection;

// Operational waste and operating expenses, one section at a time behind a
// switch (waste first). Both forms keep what was typed while the other
// section is shown.
class RsWasteExpensesTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString waste = QStringLiteral("waste");
    static inline const QString expenses = QStringLiteral("expenses");

    explicit RsWasteExpensesTab(AppContext& context, QWidget* parent = nullptr);

    ChoiceRow* sectionChoice() const { return m_choice; }
    RsWasteSection* wasteSection() const { return m_waste; }
    RsExpensesSection* expensesSection() const { return m_expenses; }

private:
    void show(const QString& section);

    ChoiceRow* m_choice;
    RsWasteSection* m_waste;
    RsExpensesSection* m_expenses;
};

} // namespace norvelle
