#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace norvelle {

// A field with its label above it and, when its rule fails, the error text
// under it (the field then wears a red border). The label is muted and takes
// the accent while the field has focus. Label and error are plain text. A
// screen reader names the field by the label, a drop-down too, and hears
// the error text as the field's description: a reader on a refused field
// hears why, and hears it as it comes while the field has the focus.
// (The toolkit's bridge has no way to tell a reader that the entry is
// invalid: its states have none for it.)
class FormRow : public QWidget {
    Q_OBJECT
public:
    FormRow(const QString& label, QWidget* field, QWidget* parent = nullptr);

    // The row the field stands in, or null.
    static FormRow* holding(const QWidget* field);

    QWidget* field() const { return m_field; }
    QLabel* label() const { return m_label; }
    QLabel* errorLabel() const { return m_error; }

    // Shows the message under the field, or takes it away.
    void setError(const std::optional<QString>& message);
    // The message shown, empty when there is none.
    QString errorText() const;
    // Refuses what the field holds now, in words the window says elsewhere
    // (its message): the field wears the error border, says why to a
    // screen reader and takes the focus (and so comes into view), until it
    // changes.
    void refuse(const QString& message);
    // The field holds what its rule takes again: a reader no longer hears
    // it refused, though the words under it stay until they are taken away.
    void setMended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void dropRefusal();

private:
    void wearError(bool refused);
    void describe(const std::optional<QString>& reason);

    QLabel* m_label;
    QWidget* m_field;
    QLabel* m_error;
    QMetaObject::Connection m_refusalWatch;
};

} // namespace norvelle
