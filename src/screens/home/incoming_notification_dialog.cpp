/*
 * Turns the JSON payload of a phone event into the dialog's lines and builds the dialog that shows
 * them with three answer buttons. describeIncoming starts from a fixed title and body, overrides
 * them from a "notification" object, and adds the amount and bank lines only for a "transaction"
 * object. The dialog adds one wrapping label per line, then the error line, then the buttons. Each
 * button emits answered with its own Answer, and the opening page then uses setBusy and showError
 * to lock the dialog and report failures.
 */
#include "screens/home/incoming_notification_dialog.h"

#include "ui/app_theme.h"
#include "ui/message_line.h"
#include "ui/wrap_anywhere_label.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

using json = nlohmann::ordered_json;

// The widest the lines grow; narrower windows narrow them.
constexpr int kContentWidth = 360;

// A member as text: a text as it stands, a number or anything else as its
// JSON text; none when missing or null.
std::optional<QString> memberText(const json& object, const char* key)
{
    // find on the object gives end() for a missing key, and a member that is present but null is
    // treated the same way.
    const auto member = object.find(key);
    if (member == object.end() || member->is_null())
        return std::nullopt;
    if (member->is_string())
        return QString::fromStdString(member->get<std::string>());
    // The member is dumped compact and without escaping non-ASCII; invalid UTF-8 is replaced
    // instead of throwing. So 12.5 gives "12.5" and true gives "true".
    return QString::fromStdString(member->dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace

IncomingNotificationText describeIncoming(const json& payload)
{
    // The two empty optionals mean there is no amount line and no bank line unless a transaction
    // object is found.
    IncomingNotificationText text{QStringLiteral("إشعار جديد"), QStringLiteral("تم استلام بيانات من الهاتف"), {}, {}};
    if (!payload.is_object())
        return text;
    if (const auto notification = payload.find("notification");
        notification != payload.end() && notification->is_object()) {
        if (auto title = memberText(*notification, "title"))
            text.title = *title;
        if (auto body = memberText(*notification, "body"))
            text.body = *body;
    }
    if (const auto transaction = payload.find("transaction");
        transaction != payload.end() && transaction->is_object()) {
        // Missing parts become empty text. {"amount": 12.5} with no currency gives the prefix,
        // "12.5" and a trailing space.
        text.amountLine = QStringLiteral("المبلغ: ") + memberText(*transaction, "amount").value_or(QString()) +
                          QLatin1Char(' ') + memberText(*transaction, "currency").value_or(QString());
        // "bank" is used first; "bankName" is used only when "bank" is missing or null.
        text.bankLine = QStringLiteral("البنك: ") + memberText(*transaction, "bank")
                                                          .value_or(memberText(*transaction, "bankName").value_or(QString()));
    }
    return text;
}

IncomingNotificationDialog::IncomingNotificationDialog(QWidget* parent, const IncomingNotificationText& text)
    : AppDialog(parent, QStringLiteral("بيانات OCR جديدة"), Dismissal::ButtonsOnly), m_error(new MessageLine)
{
    // The cap adds the panel's own side margins, so the text itself is never wider than
    // kContentWidth.
    const QMargins margins = panel()->layout()->contentsMargins();
    panel()->setMaximumWidth(kContentWidth + margins.left() + margins.right());

    addLine(text.title, ThemeRole::cardTitle);
    addLine(text.body, ThemeRole::dialogContent);
    if (text.amountLine)
        addLine(*text.amountLine, ThemeRole::dialogContent);
    if (text.bankLine)
        addLine(*text.bankLine, ThemeRole::dialogContent);
    body()->addWidget(m_error);

    // Three answers do not fit beside each other in a narrow panel: the
    // dialog's button row stands them one under the other there.
    m_cancelSaving = addButton(QStringLiteral("إلغاء الحفظ"), ButtonKind::Text);
    m_readAgain = addButton(QStringLiteral("إعادة القراءة"), ButtonKind::Text);
    m_confirmSaving = addButton(QStringLiteral("تأكيد الحفظ"), ButtonKind::Filled);
    // Each lambda captures its own Answer by value, so every button reports its own answer.
    for (Answer answer : {Answer::CancelSaving, Answer::ReadAgain, Answer::ConfirmSaving})
        connect(button(answer), &QPushButton::clicked, this, [this, answer] { Q_EMIT answered(answer); });
}

QLabel* IncomingNotificationDialog::addLine(const QString& text, const char* role)
{
    // The phone's texts have any length and may hold no space at all.
    auto* label = new WrapAnywhereLabel(text);
    label->setProperty(ThemeProperty::role, role);
    body()->addWidget(label);
    m_lines.append(label);
    return label;
}

QPushButton* IncomingNotificationDialog::button(Answer answer) const
{
    // ConfirmSaving falls through to the final return, so any value other than the first two gives
    // the confirm button.
    switch (answer) {
    case Answer::CancelSaving:
        return m_cancelSaving;
    case Answer::ReadAgain:
        return m_readAgain;
    case Answer::ConfirmSaving:
        break;
    }
    return m_confirmSaving;
}

QStringList IncomingNotificationDialog::lines() const
{
    QStringList texts;
    for (const QLabel* line : m_lines)
        texts << line->text();
    return texts;
}

QString IncomingNotificationDialog::errorText() const
{
    return m_error->message();
}

// All three buttons switch together, so no answer can be given while another is running.
void IncomingNotificationDialog::setBusy(bool busy)
{
    for (QPushButton* b : {m_cancelSaving, m_readAgain, m_confirmSaving})
        b->setEnabled(!busy);
}

void IncomingNotificationDialog::showError(const QString& text)
{
    m_error->setMessage(text);
}

} // namespace norvelle
