/*
 * Follows the QR pairing path from the login page. On this desktop the scanner page only explains
 * that scanning is unsupported and offers the manual pairing form. The first test walks login,
 * then scanner, then form, and back out again. It checks that Escape from the form returns to the
 * same scanner instance and that closing the scanner returns to the same login page. The second
 * test pushes the scanner with router.push and checks that closing it resolves the pushed route's
 * answer to a boolean false.
 */
#include "screens/link/link_pairing_screen.h"
#include "screens/link/qr_link_scanner_screen.h"
#include "screens/login/login_screen.h"
#include "support/async.h"
#include "support/test_app.h"
#include "ui/snack_bar_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::TestApp;
using norvelle::testing::waitUntil;

namespace {

// Gathers the text of every QLabel under the page at any depth. Expected lines can then be checked
// without knowing the layout.
QStringList labelTexts(const QWidget* page)
{
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

// A main cashier's QR button leads to the scanner page, which says that this
// desktop cannot scan, offers the manual form, and closes back to the login.
TEST(QrLinkScanner, LeadsFromTheLoginToTheManualFormAndBack)
{
    TestApp test;
    AppRouter& router = test.app->router();
    router.go(u"/login"_qs);
    auto* login = qobject_cast<LoginScreen*>(router.currentPage());
    ASSERT_NE(login, nullptr);
    // The device block is a button only when the device offers QR pairing, and a null cast fails
    // the test with that reason.
    auto* qrButton = qobject_cast<QAbstractButton*>(login->deviceBlock());
    ASSERT_NE(qrButton, nullptr) << "a main cashier offers the QR pairing";
    EXPECT_EQ(qrButton->text(), u"الاتصال بتطبيق الكاشير (مسح رمز QR)");

    qrButton->click();
    ASSERT_EQ(router.currentPath(), u"/link-qr-scan");
    auto* scanner = qobject_cast<QrLinkScannerScreen*>(router.currentPage());
    ASSERT_NE(scanner, nullptr);
    const QStringList texts = labelTexts(scanner);
    for (const QString& expected : {u"مسح رمز ربط الكاشير"_qs, u"مسح رمز QR غير مدعوم على هذا الجهاز"_qs,
                                   u"استخدم هاتف Android أو iOS لمسح الرمز، أو أدخل بيانات الاتصال يدوياً."_qs})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    EXPECT_EQ(scanner->manualEntryButton()->text(), u"إدخال بيانات الاتصال يدوياً");
    // The close button's accessible name and its tooltip carry the same text.
    EXPECT_EQ(scanner->closeButton()->accessibleName(), scanner->closeButton()->toolTip());

    scanner->manualEntryButton()->click();
    ASSERT_EQ(router.currentPath(), u"/link-pairing");
    auto* form = qobject_cast<LinkPairingScreen*>(router.currentPage());
    ASSERT_NE(form, nullptr);
    // The window is shown and made active so that the Escape press is handled as in use.
    test.app->window().show();
    QApplication::setActiveWindow(&test.app->window());
    QTest::keyClick(form->addressField(), Qt::Key_Escape); // no back button: the key goes back
    // The same scanner object comes back, so it was kept under the form rather than rebuilt.
    ASSERT_EQ(router.currentPage(), scanner) << "the form goes back to the scanner";

    scanner->closeButton()->click();
    EXPECT_EQ(router.currentPage(), login) << "closing returns to the same login page";
    QCoreApplication::processEvents();
    // Closing without pairing leaves the snack bar empty.
    EXPECT_TRUE(test.app->window().snackBar().currentText().isEmpty()) << "no pairing was announced";
    // The login page keeps its device block object across the round trip.
    EXPECT_EQ(login->deviceBlock(), qrButton);
}

TEST(QrLinkScanner, ClosingAnswersFalse)
{
    TestApp test;
    AppRouter& router = test.app->router();
    router.go(u"/login"_qs);
    // push returns a task that resolves with the pushed page's answer. It is awaited only after
    // the close button is pressed.
    QCoro::Task<QVariant> answer = router.push(u"/link-qr-scan"_qs);
    auto* scanner = qobject_cast<QrLinkScannerScreen*>(router.currentPage());
    ASSERT_NE(scanner, nullptr);
    scanner->closeButton()->click();
    const QVariant paired = await(std::move(answer));
    // The answer must be of type Bool itself, not merely something that converts to false.
    EXPECT_EQ(paired.typeId(), QMetaType::Bool);
    EXPECT_FALSE(paired.toBool());
}
