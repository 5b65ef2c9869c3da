#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace norvelle {

// A field with its label above it and, while it is refused, the reason in
// words under it; the field then wears the error border, focused or not.
// The label is muted and takes the accent while the field has focus. Label
// and reason are plain text. A screen reader names the field by the label,
// a drop-down too, and hears the reason as the field's description: a
// reader on a refused field hears why, and hears it as it comes while the
// field has the focus. (The toolkit's bridge has no way to tell a reader
// that the entry is invalid: its states have none for it.)
//
// A refusal comes from the field's rule (setError) or from the form it
// stands in, once (refuse); what the form refused shows first. Words and
// mark stay, whatever the window's message meanwhile: the form's refusal
// until the field holds something else, the rule's until it is checked
// again.
class FormRow : public QWidget {
    Q_OBJECT
public:
    FormRow(const QString& label, QWidget* field, QWidget* parent = nullptr);

    // The row the field stands in, or null.
    static FormRow* holding(const QWidget* field);

    QWidget* field() const { return m_field; }
    QLabel* label() const { return m_label; }
    QLabel* errorLabel() const { return m_error; }

    // The field's rule says why it refuses what the field holds, or takes
    // nothing (nullopt): shown under the field with the error border.
    void setError(const std::optional<QString>& message);
    // The reason shown under the field, empty when there is none.
    QString errorText() const;
    // Refuses what the field holds now, for a reason its rule does not
    // know (the window says it in its message as well): the field wears
    // the error border, shows the reason under it, says it to a screen
    // reader and takes the focus (and so comes into view), until it holds
    // something else or is mended.
    void refuse(const QString& message);
    // The field holds what its rule takes again: a refusal of the form
    // goes, and a reader no longer hears it refused, though the rule's words
    // under it stay until they are taken away (the form's next check).
    void setMended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void dropRefusal();

private:
    // Shows the reason that stands, if any, in words, mark and description.
    void showReason();
    void wearError(bool refused);
    void describe(const std::optional<QString>& reason);

    QLabel* m_label;
    QWidget* m_field;
    QLabel* m_error;
    std::optional<QString> m_ruleError; // the field's rule's
    std::optional<QString> m_refusal;   // the form's, until the field changes
    QMetaObject::Connection m_refusalWatch;
};

} // namespace norvelle
