#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace norvelle {

struct AppContext;
class ChoiceRow;

// The master data every stock operation uses, one section at a time:
// materials (shown first), suppliers, warehouses and the stock settings.
// A section is made afresh each time it is chosen. The tab fills the room
// under the stock page's tabs: a list scrolls within itself, a section of
// other parts in an area of its own.
class RsMasterTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString materials = QStringLiteral("materials");
    static inline const QString suppliers = QStringLiteral("suppliers");
    static inline const QString warehouses = QStringLiteral("warehouses");
    static inline const QString settings = QStringLiteral("settings");

    explicit RsMasterTab(AppContext& context, QWidget* parent = nullptr);

    ChoiceRow* sectionChoice() const { return m_choice; }
    // The section shown now.
    QWidget* section() const { return m_section; }

private:
    void show(const QString& section);

    AppContext& m_context;
    ChoiceRow* m_choice;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_section;
    QPointer<QWidget> m_holder; // the section, or the area it scrolls in
};

} // namespace norvelle
