#pragma once

#include "ui/app_dialog.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

class QLabel;
class QPushButton;

namespace norvelle {

class MessageLine;

// What the dialog says about an event from the phone companion.
struct IncomingNotificationText {
    QString title;
    QString body;
    std::optional<QString> amountLine; // only when the payload carries a "transaction" object
    std::optional<QString> bankLine;   // likewise

    bool operator==(const IncomingNotificationText&) const = default;
};

// The lines of a payload, with the fallbacks for what it leaves out. Values
// that are not texts show as their JSON text; a null one counts as missing.
IncomingNotificationText describeIncoming(const nlohmann::ordered_json& payload);

// Shows one stored event and asks what to do with it. It closes only through
// its answers; the page that opens it carries out each answer and closes it
// when that is done. All texts are shown as plain text.
class IncomingNotificationDialog : public AppDialog {
    Q_OBJECT
public:
    enum class Answer { CancelSaving, ReadAgain, ConfirmSaving };

    IncomingNotificationDialog(QWidget* parent, const IncomingNotificationText& text);

    QPushButton* button(Answer answer) const;
    // The lines shown from top to bottom.
    QStringList lines() const;
    QString errorText() const;

    // While an answer is carried out no other can be given.
    void setBusy(bool busy);
    // An answer that failed: the dialog stays, says why, and can be answered again.
    void showError(const QString& text);

Q_SIGNALS:
    void answered(norvelle::IncomingNotificationDialog::Answer answer);

private:
    QLabel* addLine(const QString& text, const char* role);

    QList<QLabel*> m_lines;
    MessageLine* m_error;
    QPushButton* m_cancelSaving;
    QPushButton* m_readAgain;
    QPushButton* m_confirmSaving;
};

} // namespace norvelle
