#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;

namespace norvelle {

struct AppContext;

// The two stock settings: how stock is costed, and what a sale does when the
// cart needs more than the stock holds. A choice is stored at once (no save
// button); while it is being stored its drop-down waits, and afterwards both
// show what is stored, so a refused change shows the value that holds.
class RsSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit RsSettingsSection(AppContext& context, QWidget* parent = nullptr);

    QComboBox* costingBox() const { return m_costing; }
    QComboBox* policyBox() const { return m_policy; }
    QLabel* noteLabel() const { return m_note; }

private:
    enum class Setting { Costing, Policy };
    QCoro::Task<void> store(Setting setting, QString value);
    void showStored();

    AppContext& m_context;
    QComboBox* m_costing;
    QComboBox* m_policy;
    QLabel* m_note;
};

} // namespace norvelle
