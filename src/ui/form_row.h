#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace norvelle {

// A field with its label above it and, when its rule fails, the error text
// under it (the field then wears a red border). The label is muted and takes
// the accent while the field has focus. Label and error are plain text. A
// screen reader names the field by the label, a drop-down too.
class FormRow : public QWidget {
    Q_OBJECT
public:
    FormRow(const QString& label, QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return m_field; }
    QLabel* label() const { return m_label; }
    QLabel* errorLabel() const { return m_error; }

    // Shows the message under the field, or takes it away.
    void setError(const std::optional<QString>& message);
    // The message shown, empty when there is none.
    QString errorText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QWidget* m_field;
    QLabel* m_error;
};

} // namespace norvelle
