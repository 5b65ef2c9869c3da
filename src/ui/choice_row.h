#pragma once

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QButtonGroup;
class QPushButton;

namespace norvelle {

// Side-by-side options of which exactly one is chosen (a segmented control),
// each a checkable button filled in the accent while checked. It acts on the
// buttons' state change, so a screen reader's toggle chooses as a click does.
class ChoiceRow : public QWidget {
    Q_OBJECT
public:
    using Option = std::pair<QString, QString>; // text, value

    // The first option is chosen at the start.
    explicit ChoiceRow(const std::vector<Option>& options, QWidget* parent = nullptr);

    QString value() const;
    // Chooses the option with that value without telling; another value
    // leaves the choice as it is.
    void setValue(const QString& value);
    QPushButton* button(int index) const;
    int count() const { return int(m_values.size()); }

Q_SIGNALS:
    // The user chose another option.
    void chosen(const QString& value);

private:
    QButtonGroup* m_group;
    std::vector<QString> m_values;
    bool m_quiet = false;
};

} // namespace norvelle
