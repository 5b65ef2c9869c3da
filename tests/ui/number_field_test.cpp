#include "ui/field_rules.h"
#include "ui/number_field.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvelle;

// The field reads only finite numbers: what the strict reader refuses is
// refused like any other unreadable text, and the number rule agrees.
TEST(NumberField, ReadsOnlyFiniteNumbers)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12.5", 12.5},   {" -5 ", -5.0},       {"1e3", 1000.0},      {"0", 0.0},
        {"abc", {}},      {"", {}},             {"   ", {}},          {"12a", {}},
        {"nan", {}},      {"inf", {}},          {"-inf", {}},         {"1e999", {}},
        {"1,000", {}},    {"0x10", {}},
    };
    NumberField field;
    const FieldRule rule = FieldRules::decimal(QStringLiteral("رقم غير صحيح"));
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        field.setText(text);
        EXPECT_EQ(field.value(), c.value) << c.text;
        // The rule lets an empty field pass (required says otherwise) and
        // refuses exactly what the field cannot read.
        EXPECT_EQ(rule(text).has_value(), !text.isEmpty() && !c.value) << c.text;
    }
}

TEST(NumberField, WritesWhatItReadsBack)
{
    NumberField field;
    field.setValue(350.5);
    EXPECT_EQ(field.text(), QStringLiteral("350.50"));
    EXPECT_EQ(field.value(), 350.5);
    field.setValue(std::nan(""));
    EXPECT_EQ(field.text(), QString()) << "a text the field would refuse";
}
