#pragma once

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;

namespace norvelle {

class StateView;

// A labelled drop-down over a watched list: a spinner while the list loads,
// "خطأ: " and the error when it failed, else its entries. The choice is
// kept by value across refreshes of the list.
class ListChoice : public QWidget {
    Q_OBJECT
public:
    using Entry = std::pair<QString, QString>; // text, value

    explicit ListChoice(const QString& label, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& error);
    void setEntries(const std::vector<Entry>& entries);

    std::optional<QString> value() const { return m_value; }
    // Chooses the entry with that value, as the user would, without telling.
    void setValue(const std::optional<QString>& value);
    QComboBox* comboBox() const { return m_combo; }
    StateView* stateView() const { return m_state; }

Q_SIGNALS:
    void chosen(const QString& value);

private:
    QComboBox* m_combo;
    StateView* m_state;
    std::optional<QString> m_value;
};

} // namespace norvelle
