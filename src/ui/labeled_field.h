#pragma once

#include "ui/painted_icon.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace norvelle {

// A text field with its label above it and, optionally, an icon at its start.
// The label stays visible while the field holds text; it is muted and takes
// the accent while the field has focus.
class LabeledField : public QWidget {
    Q_OBJECT
public:
    explicit LabeledField(const QString& label, std::optional<IconGlyph> glyph = {}, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QLabel* label() const { return m_label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};

} // namespace norvelle
