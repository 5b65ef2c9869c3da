#include "ui/form.h"
#include "ui/labeled_field.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace norvelle;
namespace Rules = norvelle::FieldRules;

// The rules later forms combine: a required name, a required price, a counted
// amount with its own texts, and a PIN that is required only while adding.
TEST(FieldRules, CombinedRulesGiveTheFirstFailure)
{
    const FieldRule price = Rules::allOf({Rules::required(), Rules::decimal(QStringLiteral("رقم غير صحيح"))});
    const FieldRule counted = Rules::allOf({Rules::required(QStringLiteral("الرجاء إدخال المبلغ الفعلي")),
                                            Rules::decimal(QStringLiteral("الرجاء إدخال رقم صحيح"))});
    const FieldRule newPin = Rules::allOf({Rules::required(), Rules::decimal(QStringLiteral("أرقام فقط"))});
    const FieldRule changedPin = Rules::decimal(QStringLiteral("أرقام فقط"));
    const struct {
        const FieldRule& rule;
        const char* text;
        std::optional<QString> message;
    } cases[] = {
        {price, "", QStringLiteral("مطلوب")},
        {price, "  ", QStringLiteral("مطلوب")},
        {price, "abc", QStringLiteral("رقم غير صحيح")},
        {price, "-3", std::nullopt},
        {counted, "", QStringLiteral("الرجاء إدخال المبلغ الفعلي")},
        {counted, "12a", QStringLiteral("الرجاء إدخال رقم صحيح")},
        {counted, "0", std::nullopt},
        {newPin, "", QStringLiteral("مطلوب")},
        {newPin, " 1234 ", std::nullopt},
        {newPin, "12a4", QStringLiteral("أرقام فقط")},
        {changedPin, "", std::nullopt},
        {changedPin, "  ", QStringLiteral("أرقام فقط")}, // blanks are not an empty PIN
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.text)), c.message) << c.text;
}

TEST(Form, ShowsEachFailureUnderItsFieldUntilFixed)
{
    QWidget page;
    auto* name = new LabeledField(QStringLiteral("الاسم الكامل *"), {}, &page);
    auto* phone = new LabeledField(QStringLiteral("رقم الهاتف (اختياري)"), {}, &page);
    Form form;
    form.addRow(name, name->edit(), Rules::required());
    form.addRow(phone, phone->edit(), [](const QString&) { return std::optional<QString>(); });
    page.show();

    name->edit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.validate());
    EXPECT_EQ(name->errorText(), QStringLiteral("مطلوب"));
    EXPECT_TRUE(name->errorLabel()->isVisible());
    EXPECT_TRUE(name->edit()->property("error").toBool()) << "the field wears the error border";
    EXPECT_EQ(page.focusWidget(), name->edit()) << "the first failing field takes the focus";
    EXPECT_EQ(name->edit()->accessibleDescription(), QStringLiteral("مطلوب")) << "a reader on it hears why";
    EXPECT_EQ(phone->errorText(), QString());

    // Mended, it says so to a reader at once; the words go at the next validation.
    name->edit()->setText(QStringLiteral("سارة"));
    EXPECT_EQ(name->edit()->accessibleDescription(), QString());
    EXPECT_TRUE(form.validate());
    EXPECT_EQ(name->errorText(), QString());
    EXPECT_FALSE(name->errorLabel()->isVisible());
    EXPECT_FALSE(name->edit()->property("error").toBool());
}
