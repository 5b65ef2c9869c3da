/*
 * Exercises the users page on a bare TestApp. Accounts are added with the support code's signIn,
 * one account per call as the counts passed to open() show. open() navigates to /users and waits
 * for the list to reach a given row count. account() and queue() read the employee row and the
 * sync queue back from the database. Tests fill the UserFormCard, pick roles by keyboard and press
 * row action buttons found by rowButton. They then check the snack bar's text and kind, the list
 * model and the stored rows, and that refusals leave the queue empty.
 */
#include "screens/row_action_texts.h"
#include "screens/staff_pages.h"
#include "screens/users/user_form_card.h"
#include "screens/users/users_panel.h"
#include "screens/users/users_screen.h"
#include "screens/users/users_table_card.h"
#include "support/open_dialog.h"
#include "ui/confirm_dialog.h"
#include "ui/elided_label.h"
#include "ui/labeled_field.h"
#include "ui/lock_card.h"
#include "ui/page_header.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// A JSON array holding only the staff-management permission, in the format permissionsJson stores.
const QString kManageUsers = u"[\"pos.user.manage\"]"_qs;

class UsersScreenTest : public ::testing::Test {
protected:
    AppDatabase& db() { return *test.app->providers().database.read(); }

    // Opens the page as the signed-in user and waits for its accounts.
    UsersPanel* open(size_t accounts)
    {
        test.app->router().go(u"/users"_qs);
        auto* screen = qobject_cast<UsersScreen*>(test.app->router().currentPage());
        EXPECT_NE(screen, nullptr);
        UsersPanel* panel = screen ? screen->panel() : nullptr;
        EXPECT_NE(panel, nullptr);
        if (panel) {
            // Waits for the exact count. A list that never reaches it fails the expectation, but
            // the panel is still returned.
            EXPECT_TRUE(waitUntil([&] { return size_t(panel->usersTable()->model()->rowCount()) == accounts; }));
        }
        return panel;
    }

    // Returns nullopt when no row has the id. Deleted accounts are still returned, with isDeleted
    // set.
    std::optional<LocalEmployee> account(const QString& id)
    {
        auto& e = db().localEmployees();
        return await(db().getSingleOrNull(db::select(e).where(e.id.equals(id))));
    }

    // All queued sync entries. Tests check their payloads, or that nothing at all was queued.
    std::vector<SyncQueueData> queue() { return await(db().get(db::select(db().syncQueue()))); }

    // Picks the role as a person would, with the keyboard.
    static void chooseRole(UserFormCard* form, int index)
    {
        QComboBox* box = form->roleBox();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
    }

    TestApp test;
};

} // namespace

TEST_F(UsersScreenTest, WithoutThePermissionOnlyTheLockCardShows)
{
    // The manager holds a product permission but not the users one, so the page shows only its
    // lock card.
    signIn(test, u"manager"_qs, u"[\"pos.product.manage\"]"_qs);
    test.app->router().go(u"/users"_qs);
    auto* screen = qobject_cast<UsersScreen*>(test.app->router().currentPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->panel(), nullptr);
    ASSERT_NE(screen->lockCard(), nullptr);
    EXPECT_EQ(screen->lockCard()->textLabel()->text(), u"عذراً، ليس لديك الصلاحية الكافية لإدارة الحسابات والمستخدمين.");
    screen->lockCard()->button()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/home");
}

// A new account from the form: stored with the hash of the trimmed PIN (the
// PIN itself is typed hidden and kept nowhere), listed, and the form is
// ready for the next one.
TEST_F(UsersScreenTest, AddsAnAccountThroughTheForm)
{
    signIn(test, u"admin"_qs);
    UsersPanel* panel = open(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->header()->titleLabel()->text(), u"إدارة مستخدمي الكاشير والصلاحيات");
    UserFormCard* form = panel->userForm();
    EXPECT_EQ(form->title(), u"إضافة موظف جديد");
    EXPECT_EQ(form->pinRow()->label()->text(), u"رمز الدخول PIN *");
    EXPECT_EQ(form->pinEdit()->echoMode(), QLineEdit::Password);

    // The name and PIN carry surrounding spaces, and both are trimmed: the stored name has none,
    // and the hash is that of "4321".
    form->fullNameEdit()->setText(u" سارة "_qs);
    form->usernameEdit()->setText(u"sara"_qs);
    form->pinEdit()->setText(u" 4321 "_qs);
    form->phoneEdit()->setText(u"0912000000"_qs);
    // Index 1 is the waiter role. Boxes 0 and 7 are pos.sale.create and pos.table.order.create,
    // stored in that order.
    chooseRole(form, 1);
    form->permissionBox(0)->click();
    form->permissionBox(7)->click();
    form->saveButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم إضافة المستخدم بنجاح"_qs));
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Success);

    auto* model = panel->usersTable()->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 2; }));
    const LocalEmployee added = model->rowAt(1);
    EXPECT_EQ(added.fullName, u"سارة");
    EXPECT_EQ(added.pinHash, passwordHash(u"4321"_qs));
    EXPECT_EQ(added.role, u"waiter");
    EXPECT_EQ(added.permissionsJson, u"[\"pos.sale.create\",\"pos.table.order.create\"]");
    EXPECT_EQ(columnTexts(*model, 2), (QStringList{u"مدير نظام"_qs, u"ويتر"_qs}));
    // Column 2 shows the role names, and the admin row's role is drawn in green.
    EXPECT_EQ(model->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0x10B981)) << "admin in green";
    EXPECT_EQ(columnTexts(*model, 3), (QStringList{u"0911000000"_qs, u"0912000000"_qs}));
    // No queued payload contains the PIN's digits, so only its hash leaves the form.
    for (const SyncQueueData& entry : queue())
        EXPECT_FALSE(entry.payloadJson.contains(u"4321"_qs));

    // After saving, the form resets to a new account: no PIN, the cashier role at index 0, and no
    // ticks.
    EXPECT_FALSE(form->isEditing());
    EXPECT_TRUE(form->pinEdit()->text().isEmpty());
    EXPECT_EQ(form->role(), u"cashier");
    EXPECT_EQ(form->roleBox()->currentText(), u"كاشير (مستخدم سريع)");
    EXPECT_FALSE(form->permissionBox(0)->isChecked());
}

// Editing fills the form from the row with an empty PIN; saving without a
// new PIN keeps the stored hash and leaves it out of the queued payload.
TEST_F(UsersScreenTest, EditingWithAnEmptyPinKeepsTheHash)
{
    signIn(test, u"admin"_qs);
    // c1 carries pos.old.code, which is not among the form's permissions. Saving from the form
    // drops it.
    signIn(test, u"cashier"_qs, u"[\"pos.sale.create\",\"pos.old.code\"]"_qs, u"c1"_qs);
    signIn(test, u"admin"_qs, u"[]"_qs, u"me2"_qs);
    UsersPanel* panel = open(3);
    ASSERT_NE(panel, nullptr);
    UserFormCard* form = panel->userForm();
    // Row 1 is c1 here, as the username check below confirms. Editing leaves the PIN empty but
    // ticks the permissions the row holds.
    rowButton(panel->usersTable()->listView(), 1, UsersTableCard::kActionColumn, kEdit)->click();
    EXPECT_EQ(form->title(), u"تحديث صلاحيات الموظف");
    EXPECT_EQ(form->pinRow()->label()->text(), u"رمز PIN جديد (اختياري)");
    EXPECT_EQ(form->saveButton()->text(), u"تحديث الحساب والصلاحيات");
    EXPECT_TRUE(form->pinEdit()->text().isEmpty());
    EXPECT_EQ(form->usernameEdit()->text(), u"c1");
    EXPECT_TRUE(form->permissionBox(0)->isChecked());

    form->fullNameEdit()->setText(u"علي"_qs);
    // Saved by keys in a window that has them.
    test.app->window().show();
    QApplication::setActiveWindow(&test.app->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&test.app->window()));
    form->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(snackShows(test, u"تم تحديث بيانات المستخدم بنجاح"_qs));
    // The keys go back to the edited row's "تعديل", which says the row as it is now.
    QToolButton* edit = nullptr;
    // The row's button is looked up again on every poll, since the list may rebuild it after the
    // save. Focus must return to the edited row's edit button.
    EXPECT_TRUE(waitUntil([&] {
        edit = rowButton(panel->usersTable()->listView(), 1, UsersTableCard::kActionColumn, kEdit);
        return edit && test.app->window().focusWidget() == edit;
    })) << "the keys are on " << test.app->window().focusWidget();
    // The button's accessible name carries the new name and the role, so it describes the row as
    // it is after the save.
    EXPECT_EQ(edit ? edit->accessibleName() : QString(), u"تعديل: علي، كاشير");
    const std::optional<LocalEmployee> edited = account(u"c1"_qs);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->fullName, u"علي");
    // The hash is unchanged from the one stored when c1 was added, which is the hash of 1234.
    EXPECT_EQ(edited->pinHash, passwordHash(u"1234"_qs));
    EXPECT_EQ(edited->permissionsJson, u"[\"pos.sale.create\"]") << "a code outside the list is dropped";
    const std::vector<SyncQueueData> entries = queue();
    ASSERT_EQ(entries.size(), 1u);
    // One entry was queued for the update, and its payload omits pinHash altogether, because no
    // new PIN was given.
    EXPECT_FALSE(entries[0].payloadJson.contains(u"pinHash"_qs)) << entries[0].payloadJson.toStdString();
    EXPECT_EQ(form->title(), u"إضافة موظف جديد");
}

// Deleting: one's own account is refused at once; another account is
// deleted only once the question is confirmed, and leaves the list; both
// answers are red.
TEST_F(UsersScreenTest, DeletesOthersButNotOneselfAfterAsking)
{
    signIn(test, u"cashier"_qs, u"[]"_qs, u"c1"_qs);
    signIn(test, u"admin"_qs);
    UsersPanel* panel = open(2);
    ASSERT_NE(panel, nullptr);
    auto* model = panel->usersTable()->model();
    // c1 was added first and is row 0. The signed-in admin, me, is row 1.
    ASSERT_EQ(model->rowAt(1).id, u"me");
    rowButton(panel->usersTable()->listView(), 1, UsersTableCard::kActionColumn, kDelete)->click();
    ASSERT_TRUE(snackShows(test, u"لا يمكن حذف حساب المستخدم النشط حالياً!"_qs));
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    // The refusal comes before any question: no confirm dialog appears within 100 ms.
    EXPECT_EQ(openDialog<ConfirmDialog>(100), nullptr) << "nothing to ask";
    EXPECT_FALSE(account(u"me"_qs)->isDeleted);

    rowButton(panel->usersTable()->listView(), 0, UsersTableCard::kActionColumn, kDelete)->click();
    ConfirmDialog* question = openDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->textLabel()->text().contains(u"المدير"_qs)) << question->textLabel()->text().toStdString();
    question->cancelButton()->click();
    QTest::qWait(50);
    // Cancelling the question deletes nothing and queues nothing.
    EXPECT_FALSE(account(u"c1"_qs)->isDeleted);
    EXPECT_TRUE(queue().empty());

    rowButton(panel->usersTable()->listView(), 0, UsersTableCard::kActionColumn, kDelete)->click();
    question = openDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    question->confirmButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم حذف حساب الموظف بنجاح"_qs));
    // A successful deletion is also shown in red, the same kind as the refusal.
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    // The deleted account leaves the list, but its row stays in the database with isDeleted set.
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    EXPECT_TRUE(account(u"c1"_qs)->isDeleted);
}

// A manager who may manage staff cannot delete or edit an admin's account:
// the refusal is red and nothing changes.
TEST_F(UsersScreenTest, AManagerLeavesAnAdminAccountAlone)
{
    signIn(test, u"admin"_qs, u"[]"_qs, u"boss"_qs);
    // boss is an admin, and the signed-in manager only holds the users permission.
    signIn(test, u"manager"_qs, kManageUsers);
    UsersPanel* panel = open(2);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->usersTable()->model()->rowAt(0).id, u"boss");
    rowButton(panel->usersTable()->listView(), 0, UsersTableCard::kActionColumn, kDelete)->click();
    ASSERT_TRUE(snackShows(test, u"فقط مدير النظام يمكنه حذف حساب مدير نظام"_qs));
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    EXPECT_EQ(openDialog<ConfirmDialog>(100), nullptr);

    UserFormCard* form = panel->userForm();
    rowButton(panel->usersTable()->listView(), 0, UsersTableCard::kActionColumn, kEdit)->click();
    // Presses Up until the first role, cashier, is selected. The save must then be refused before
    // anything is stored.
    while (form->roleBox()->currentIndex() > 0) // down to cashier
        QTest::keyClick(form->roleBox(), Qt::Key_Up);
    form->saveButton()->click();
    ASSERT_TRUE(snackShows(test, u"فقط مدير النظام يمكنه تعديل حساب مدير نظام"_qs));
    // The refusal leaves the account's role and deletion flag unchanged and queues nothing.
    EXPECT_EQ(account(u"boss"_qs)->role, u"admin");
    EXPECT_FALSE(account(u"boss"_qs)->isDeleted);
    EXPECT_TRUE(queue().empty());
}

// A holder of the staff permission who is not an admin cannot hand out the
// admin role or a code it lacks: the refusal is red and the form keeps what
// was typed, so it can be corrected.
TEST_F(UsersScreenTest, RefusesToGrantWhatTheUserLacks)
{
    signIn(test, u"manager"_qs, kManageUsers);
    UsersPanel* panel = open(1);
    ASSERT_NE(panel, nullptr);
    UserFormCard* form = panel->userForm();
    form->fullNameEdit()->setText(u"خالد"_qs);
    form->usernameEdit()->setText(u"khaled"_qs);
    form->pinEdit()->setText(u"1111"_qs);
    // Index 3 is the admin role, which only an admin may grant.
    chooseRole(form, 3);
    EXPECT_EQ(form->role(), u"admin");
    form->saveButton()->click();
    ASSERT_TRUE(snackShows(test, u"لا يمكنك منح صلاحية لا تملكها"_qs));
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    // The refusal keeps the typed username and PIN, so the user can correct the form instead of
    // starting again.
    EXPECT_EQ(form->usernameEdit()->text(), u"khaled");
    EXPECT_EQ(form->pinEdit()->text(), u"1111");

    // Replaces the current message with an empty one, so the next snackShows cannot be satisfied
    // by the first refusal still on screen.
    test.app->window().snackBar().showMessage({}, SnackBarHost::Kind::Success);
    chooseRole(form, 0);
    form->permissionBox(1)->click(); // "pos.product.manage", which the manager lacks
    form->saveButton()->click();
    ASSERT_TRUE(snackShows(test, u"لا يمكنك منح صلاحية لا تملكها"_qs));
    // The second refusal also leaves the list at its single row and the queue empty.
    EXPECT_EQ(panel->usersTable()->model()->rowCount(), 1);
    EXPECT_TRUE(queue().empty());
}

// The field rules, shown when saving; the PIN is required only for a new account.
TEST_F(UsersScreenTest, ShowsTheFieldRules)
{
    signIn(test, u"admin"_qs);
    UsersPanel* panel = open(1);
    ASSERT_NE(panel, nullptr);
    UserFormCard* form = panel->userForm();
    // A non-empty error text in a case is the error the field must show. An empty one means the
    // field must show none.
    const struct {
        bool editing;
        const char* name;
        const char* pin;
        const char* nameError;
        const char* pinError;
    } cases[] = {
        {false, "", "", "مطلوب", "مطلوب"},
        {false, "سارة", "  ", "", "مطلوب"},
        {false, "سارة", "12a4", "", "أرقام فقط"},
        {false, "سارة", "1e5", "", "أرقام فقط"},
        {true, "سارة", "", "", ""},
        {true, "  ", "12 34", "مطلوب", "أرقام فقط"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        // Editing loads row 0 into the form, while reset() returns it to the new-account state.
        if (c.editing)
            rowButton(panel->usersTable()->listView(), 0, UsersTableCard::kActionColumn, kEdit)->click();
        else
            form->reset();
        form->fullNameEdit()->setText(QString::fromUtf8(c.name));
        form->usernameEdit()->setText(u"u"_qs);
        form->pinEdit()->setText(QString::fromUtf8(c.pin));
        // An editing case with no name error is valid and would save, so it is not submitted and
        // the queue stays empty.
        if (c.editing && !*c.nameError)
            continue; // valid: it would save
        form->saveButton()->click();
        EXPECT_EQ(form->fullNameRow()->errorText(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(form->pinRow()->errorText(), QString::fromUtf8(c.pinError));
    }
    // Lets any pending save run before the queue is checked. Since no case saved, the queue must
    // still be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(queue().empty());
}

// While the role is "admin" the ticks stay as they are and cannot be changed.
TEST_F(UsersScreenTest, TheAdminRoleFreezesThePermissionTicks)
{
    signIn(test, u"admin"_qs);
    UsersPanel* panel = open(1);
    ASSERT_NE(panel, nullptr);
    UserFormCard* form = panel->userForm();
    // Box 2 is ticked before the admin role is chosen.
    form->permissionBox(2)->click();
    chooseRole(form, 3);
    // Under the admin role the box keeps its tick but cannot be changed, and the form's values
    // still report it.
    EXPECT_FALSE(form->permissionBox(2)->isEnabled());
    EXPECT_TRUE(form->permissionBox(2)->isChecked());
    EXPECT_TRUE(form->values().permissions[2]);
    chooseRole(form, 0);
    // Up moves the role box off index 3, away from admin, and the box becomes editable again.
    QTest::keyClick(form->roleBox(), Qt::Key_Up);
    EXPECT_TRUE(form->permissionBox(2)->isEnabled());
}
