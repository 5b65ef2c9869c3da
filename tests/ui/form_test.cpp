#include "support/async.h"
#include "support/in_sight.h"
#include "support/qstring_printer.h"
#include "ui/app_colors.h"
#include "ui/app_dialog.h"
#include "ui/app_theme.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/number_field.h"
#include "ui/snack_bar_host.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace norvelle;
using norvelle::testing::inWindow;
using norvelle::testing::shownWhole;
using norvelle::testing::waitUntil;
namespace Rules = norvelle::FieldRules;

namespace {

// The field's border, as drawn, is the error's red: sampled in the middle
// of its top edge, where the corners' rounding leaves it straight.
bool wearsTheErrorBorder(QWidget* field)
{
    const QImage drawn = field->grab().toImage();
    const QColor edge = drawn.pixelColor(drawn.width() / 2, 0);
    const QColor red = QColor::fromRgba(AppColors::error);
    return qAbs(edge.red() - red.red()) < 24 && qAbs(edge.green() - red.green()) < 24
           && qAbs(edge.blue() - red.blue()) < 24;
}

} // namespace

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

// A field its form refuses (a purchase line's material or quantity left
// out) comes into view with its reason in words under it, and keeps them
// and its mark, in a dialog as narrow and short as a small screen, once
// the window's message has gone and while it has the focus; mended, both go.
TEST(FormRow, ARefusalStaysOnItsFieldUntilMended)
{
    QWidget window;
    window.resize(420, 600);
    new SnackBarHost(&window);
    window.show();
    auto* dialog = new AppDialog(&window, u"فاتورة شراء"_qs);
    dialog->setStyleSheet(AppTheme::darkTheme().styleSheet);
    // Lines enough to scroll, the refused ones last.
    for (int line = 1; line <= 6; ++line)
        dialog->body()->addWidget(new LabeledField(u"ملاحظة %1"_qs.arg(line)));
    auto* material = new QComboBox;
    material->addItems({u"دقيق"_qs, u"سكر"_qs});
    material->setCurrentIndex(-1);
    auto* quantity = new NumberField;
    auto* materialRow = new FormRow(u"المادة"_qs, material);
    auto* quantityRow = new LabeledField(u"الكمية"_qs, quantity);
    dialog->body()->addWidget(materialRow);
    dialog->body()->addWidget(quantityRow);
    dialog->addButton(u"حفظ وترحيل"_qs, AppDialog::ButtonKind::Filled);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QScrollBar* scroll = dialog->bodyScroll()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return scroll->maximum() > 0; })) << "the dialog does not scroll";

    const QString reason = u"أكمل بيانات كل البنود (مادة، كمية، إجمالي)"_qs;
    const struct {
        const char* name;
        FormRow* row;
        std::function<void()> mend;
    } cases[] = {
        {"material", materialRow, [&] { material->setCurrentIndex(1); }},
        {"quantity", quantityRow, [&] { quantity->setText(u"2"_qs); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* field = c.row->field();
        QLabel* words = c.row->errorLabel();
        scroll->setValue(0);
        c.row->refuse(reason);
        SnackBarHost* bar = SnackBarHost::near(field);
        ASSERT_NE(bar, nullptr);
        bar->showMessage(reason, SnackBarHost::Kind::Error);
        // The message's time is over: nothing of the refusal stands on it.
        for (SnackBarHost* shown : window.findChildren<SnackBarHost*>() + dialog->findChildren<SnackBarHost*>())
            shown->hide();

        EXPECT_TRUE(waitUntil([&] { return shownWhole(words) && shownWhole(field); }))
            << "the reason does not show whole under the field";
        EXPECT_EQ(c.row->errorText(), reason);
        const int gap = inWindow(words).top() - inWindow(field).bottom();
        EXPECT_TRUE(gap > 0 && gap <= 2 * ThemeSize::fieldSpacing) << "the reason stands " << gap << " px under the field";
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(wearsTheErrorBorder(field)) << "focused, the field shows no mark";
        EXPECT_EQ(field->accessibleDescription(), reason);

        c.mend();
        EXPECT_EQ(c.row->errorText(), QString());
        EXPECT_FALSE(words->isVisible());
        EXPECT_FALSE(wearsTheErrorBorder(field));
        EXPECT_EQ(field->accessibleDescription(), QString());
    }
}
