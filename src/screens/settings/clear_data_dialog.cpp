/*
 * Builds the dialog that confirms a data wipe: labelled lines of what is kept and what is deleted,
 * a text field, and a cancel button beside a destructive confirm button. The confirm button is
 * enabled only while the field's trimmed text equals kWord, and its click checks the word again
 * before accepting. Esc or a tap outside dismisses the dialog, and ask() runs it and yields true
 * only for an accepted result.
 */
#include "screens/settings/clear_data_dialog.h"

#include "ui/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The word that must be typed to confirm; it is compared after trimming, so spaces around it still
// match.
const QString kWord = QStringLiteral("تفريغ");

// Plain-text format keeps the given text from being read as rich text, and the role property lets
// the theme style the label.
QLabel* line(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty(ThemeProperty::role, role);
    return label;
}

// Same as line, with the label's own font made bold.
QLabel* boldLine(const QString& text, const char* role)
{
    QLabel* label = line(text, role);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

ClearDataDialog::ClearDataDialog(QWidget* parent)
    : AppDialog(parent, QStringLiteral("تفريغ البيانات"), Dismissal::OutsideTapOrEsc), m_word(new QLineEdit)
{
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(boldLine(QStringLiteral("يبقى:"), ThemeRole::successText));
    lines->addWidget(line(QStringLiteral("• الأصناف وأسعارها والأقسام"), ThemeRole::dialogContent));
    lines->addWidget(line(QStringLiteral("• حسابات الموظفين (للدخول)"), ThemeRole::dialogContent));
    lines->addWidget(line(QStringLiteral("• تعريف الطاولات (تعود كلها متاحة)"), ThemeRole::dialogContent));
    lines->addWidget(boldLine(QStringLiteral("يُحذف نهائياً:"), ThemeRole::errorText));
    lines->addWidget(line(QStringLiteral("• الورديات وكل عمليات البيع والفواتير (يبدأ الترقيم من 1)"),
                          ThemeRole::dialogContent));
    lines->addWidget(line(QStringLiteral("• جلسات وطلبات الطاولات والمرتجعات والإشعارات"), ThemeRole::dialogContent));
    lines->addWidget(line(QStringLiteral("• المخزون والمخازن والموردون والمشتريات والوصفات والجرد والهدر والمصروفات"),
                          ThemeRole::dialogContent));
    lines->addWidget(line(QStringLiteral("تُحفظ نسخة أمان تلقائياً قبل التفريغ ويمكن استعادتها لاحقاً."),
                          ThemeRole::mutedText));
    const QString prompt = QStringLiteral("للتأكيد اكتب كلمة: تفريغ");
    lines->addWidget(line(prompt, ThemeRole::dialogContent));
    m_word->setAccessibleName(prompt);
    lines->addWidget(m_word);

    body()->addWidget(content);

    m_cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_confirm = addButton(QStringLiteral("تفريغ البيانات"), ButtonKind::Destructive);
    // Starts disabled because the field starts empty, and textChanged only fires on later edits.
    m_confirm->setEnabled(false);
    connect(m_word, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_confirm->setEnabled(text.trimmed() == kWord); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Checked again at click time, so a click can only accept while the word matches.
        if (m_word->text().trimmed() == kWord)
            accept();
    });
    // The field takes the focus once the dialog is up, scrolled into view
    // where the window is too low for the whole text.
    QTimer::singleShot(0, m_word, [word = m_word, scroll = bodyScroll()] {
        word->setFocus();
        scroll->ensureWidgetVisible(word);
    });
}

QCoro::Task<bool> ClearDataDialog::ask(QWidget* parent)
{
    // The awaited result code counts as a yes only when it is Accepted, so cancel, Esc or a tap
    // outside all yield false.
    const int result = co_await runDialog(new ClearDataDialog(parent));
    co_return result == QDialog::Accepted;
}

} // namespace norvelle
