/*
 * Tests the currency editor at two levels. buildCurrencyBook turns a base code, name and symbol
 * plus row texts into either a CurrencyBook or the first error message, and formatRate prints a
 * rate. The CurrencyEditor widget is reached through its children's object names. It calls its
 * host callback once while being built and again on each edit. It hands over an empty optional
 * while its fields fail validation and a book once they pass again, and errorText holds the
 * current message.
 */
#include "widgets/currency_editor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <variant>

using namespace norvelle;

namespace {

// Shared tail of every rate error; each case puts the text naming the row's code in front of it,
// so the code appears inside the message.
const QString kRateError = u" يجب أن يكون رقماً أكبر من صفر"_qs;

// received keeps the last optional the editor handed over and calls counts how many times it did.
struct EditorFixture {
    std::optional<CurrencyBook> received;
    int calls = 0;
    // Members are built in declaration order, so received and calls exist before the editor's
    // constructor makes its first callback, which the opening test counts.
    CurrencyEditor editor{CurrencyBook(CurrencyBook::defaultBase(), {CurrencyBook::defaultOther()}),
                          [this](const std::optional<CurrencyBook>& book) {
                              received = book;
                              ++calls;
                          }};

    // Object names carry the row index, e.g. currency_code_0 and currency_rate_0 for the first
    // row.
    QLineEdit* field(const QString& name) { return editor.findChild<QLineEdit*>(name); }
};

} // namespace

TEST(CurrencyEditor, ValidationGivesTheFirstFailureOrTheBook)
{
    using Rows = std::vector<CurrencyRowText>;
    // Every listed case expects a message, so the loop always asserts the QString alternative of
    // the result.
    const struct {
        const char* label;
        QString baseName;
        Rows rows;
        QString error; // empty: a book
    } cases[] = {
        {"blank base name", u"  "_qs, {}, u"اسم العملة الرئيسية مطلوب"_qs},
        {"empty code", u"جنيه"_qs, {{u" "_qs, {}, {}, u"5"_qs}}, u"رمز العملة مطلوب (مثل USD)"_qs},
        {"base code again", u"جنيه"_qs, {{u"sdg"_qs, {}, {}, u"5"_qs}}, u"رمز العملة مكرر: SDG"_qs},
        {"two EUR", u"جنيه"_qs, {{u"EUR"_qs, {}, {}, u"5"_qs}, {u" eur"_qs, {}, {}, u"6"_qs}}, u"رمز العملة مكرر: EUR"_qs},
        {"rate 0", u"جنيه"_qs, {{u"EUR"_qs, {}, {}, u"0"_qs}}, u"سعر صرف EUR"_qs + kRateError},
        {"rate -3", u"جنيه"_qs, {{u"EUR"_qs, {}, {}, u"-3"_qs}}, u"سعر صرف EUR"_qs + kRateError},
        {"rate abc", u"جنيه"_qs, {{u"EUR"_qs, {}, {}, u"abc"_qs}}, u"سعر صرف EUR"_qs + kRateError},
        {"rate inf", u"جنيه"_qs, {{u"EUR"_qs, {}, {}, u"inf"_qs}}, u"سعر صرف EUR"_qs + kRateError},
        {"the earlier row fails first", u"جنيه"_qs, {{{}, {}, {}, u"x"_qs}, {u"EUR"_qs, {}, {}, u"0"_qs}},
         u"رمز العملة مطلوب (مثل USD)"_qs},
    };
    // The base code is SDG in every case. Codes are trimmed and upper-cased before comparing, so
    // "sdg" clashes with the base and " eur" with "EUR", and the message names the upper-case
    // code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = buildCurrencyBook(u"SDG"_qs, c.baseName, u"ج"_qs, c.rows);
        // ASSERT_TRUE returns from the whole test, so a case that yields a book stops the checks
        // of the cases after it.
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        EXPECT_EQ(std::get<QString>(result), c.error);
    }

    // Comma decimals, blank name and symbol fall back to the code, a blank
    // base symbol to the base code.
    const auto result = buildCurrencyBook(u"SDG"_qs, u" جنيه "_qs, u" "_qs,
                                          {{u" usd "_qs, u"دولار"_qs, u"$"_qs, u" 7,5 "_qs}, {u"eur"_qs, {}, u" "_qs, u"3000"_qs}});
    ASSERT_TRUE(std::holds_alternative<CurrencyBook>(result));
    // Traced: " 7,5 " is trimmed and read with a comma decimal as 7.5. "eur" with no name and a
    // blank symbol takes "EUR" for both. The blank base symbol becomes "SDG", and the base rate is
    // 1.0.
    const CurrencyBook expected(AppCurrency{u"SDG"_qs, u"جنيه"_qs, u"SDG"_qs, 1.0},
                                {AppCurrency{u"USD"_qs, u"دولار"_qs, u"$"_qs, 7.5},
                                 AppCurrency{u"EUR"_qs, u"EUR"_qs, u"EUR"_qs, 3000.0}});
    EXPECT_EQ(std::get<CurrencyBook>(result), expected);
}

TEST(CurrencyEditor, RatesShowWithoutNeedlessDecimals)
{
    const struct {
        double rate;
        const char* text;
    } cases[] = {{7000.0, "7000"}, {0.5, "0.5"}, {0.25, "0.25"}, {2.75, "2.75"}, {1.0, "1"}, {1e-7, "1e-7"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatRate(c.rate), QString::fromLatin1(c.text)) << c.rate;
}

TEST(CurrencyEditor, OpensWithTheBookAndHandsItToTheHostAtOnce)
{
    EditorFixture f;
    // Exactly one call before any edit: the editor hands its starting book over as it is built.
    EXPECT_EQ(f.calls, 1);
    ASSERT_TRUE(f.received.has_value());
    EXPECT_EQ(*f.received, CurrencyBook(CurrencyBook::defaultBase(), {CurrencyBook::defaultOther()}));
    EXPECT_EQ(f.field(u"currency_base_name"_qs)->text(), u"جنيه سوداني");
    EXPECT_EQ(f.field(u"currency_base_symbol"_qs)->text(), u"ج");
    EXPECT_EQ(f.field(u"currency_code_0"_qs)->text(), u"USD");
    // The rate field shows 7000 with no decimal part, the same text formatRate gives for 7000.0.
    EXPECT_EQ(f.field(u"currency_rate_0"_qs)->text(), u"7000");
}

TEST(CurrencyEditor, AnInvalidStateGivesNoBookUntilItIsValidAgain)
{
    EditorFixture f;
    // The checks right after setText run with no turn of the event loop, so the editor revalidates
    // and calls back at once on a text change.
    f.field(u"currency_base_name"_qs)->setText(QString());
    EXPECT_FALSE(f.received.has_value());
    EXPECT_EQ(f.editor.errorText(), u"اسم العملة الرئيسية مطلوب");
    f.field(u"currency_base_name"_qs)->setText(u"جنيه"_qs);
    ASSERT_TRUE(f.received.has_value());
    EXPECT_TRUE(f.editor.errorText().isEmpty());

    // A new line is invalid until its code is typed; removing it heals the book.
    f.editor.findChild<QPushButton*>(u"currency_add"_qs)->click();
    // The added row starts blank, and a blank code is the first failure found.
    EXPECT_EQ(f.editor.rowCount(), 2);
    EXPECT_FALSE(f.received.has_value());
    EXPECT_EQ(f.editor.errorText(), u"رمز العملة مطلوب (مثل USD)");
    // Remove buttons are tool buttons named by row index; the new row is index 1, behind USD.
    f.editor.findChild<QToolButton*>(u"currency_remove_1"_qs)->click();
    EXPECT_EQ(f.editor.rowCount(), 1);
    ASSERT_TRUE(f.received.has_value());
    EXPECT_EQ(f.received->others().size(), 1u);
    EXPECT_TRUE(f.editor.errorText().isEmpty());

    // Removing the first line renumbers the rest.
    f.editor.addRow();
    f.field(u"currency_code_1"_qs)->setText(u"eur"_qs);
    f.field(u"currency_rate_1"_qs)->setText(u"0.5"_qs);
    // Removing USD at index 0 moves the EUR row to index 0.
    f.editor.findChild<QToolButton*>(u"currency_remove_0"_qs)->click();
    ASSERT_TRUE(f.received.has_value());
    ASSERT_EQ(f.received->others().size(), 1u);
    EXPECT_EQ(f.received->others()[0].code, u"EUR");
    // The book holds "EUR" while the field keeps the typed "eur": only the book's copy is
    // normalised.
    EXPECT_EQ(f.field(u"currency_code_0"_qs)->text(), u"eur");
}
