#include "ui/accessibility/text_field_accessible.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace norvelle;

// A field reads as it shows its text, in every way a reader reads it: a
// field that hides its text reads a password character for each character
// (its length and ranges agreeing), one that shows nothing reads empty with
// its cursor at the start.
TEST(HiddenText, AFieldReadsAsItShowsItsText)
{
    const QString typed = QStringLiteral("zq-Se");
    const QString dots(typed.size(), QChar(0x2022));
    const struct {
        QLineEdit::EchoMode mode;
        QString shown;
        int cursor;
    } cases[] = {{QLineEdit::Normal, typed, 5},
                 {QLineEdit::Password, dots, 5},
                 {QLineEdit::PasswordEchoOnEdit, dots, 5},
                 {QLineEdit::NoEcho, QString(), 0}};
    for (const auto& [mode, shown, cursor] : cases) {
        SCOPED_TRACE(int(mode));
        QLineEdit edit;
        edit.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
        edit.setEchoMode(mode);
        edit.setText(typed);
        TextFieldAccessible reading(&edit);
        QAccessibleTextInterface* text = reading.textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), shown.size());
        EXPECT_EQ(text->text(0, text->characterCount()), shown);
        EXPECT_EQ(text->text(1, 3), shown.mid(1, 2));
        EXPECT_EQ(reading.text(QAccessible::Value), shown);
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), shown.mid(1, 1));
        EXPECT_EQ(text->cursorPosition(), cursor);
        edit.setSelection(1, 2);
        EXPECT_EQ(text->selectionCount(), shown.isEmpty() ? 0 : 1);
        EXPECT_EQ(reading.state().passwordEdit, mode != QLineEdit::Normal);
    }
}
