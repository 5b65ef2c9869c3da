#pragma once

// What the tests of the catalogue and staff pages share: a signed-in account
// of tenant "t1", and the buttons of a live table's row.

#include "services/auth/phone_authentication.h"
#include "support/async.h"
#include "support/test_app.h"
#include "support/test_tenant.h"
#include "ui/live_list_view.h"
#include "ui/live_table_model.h"
#include "ui/snack_bar_host.h"

#include <QTableView>
#include <QToolButton>

namespace norvelle::testing {

// Writes the account of tenant "t1" and publishes it as the signed-in user,
// as the login screen does. The device knows the tenant already, as after a
// cloud sign-in, so the tenant preparation leaves the rows alone.
inline LocalEmployee signIn(TestApp& test, const QString& role, const QString& permissionsJson = QStringLiteral("[]"),
                            const QString& id = QStringLiteral("me"))
{
    AppDatabase& db = *test.app->providers().database.read();
    if (!test.preferences->containsKey(QStringLiteral("beneficiary_id"))) {
        const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
        await(db.insert(LocalBeneficiariesCompanion::insert(kTenant, QStringLiteral("متجر"), then, then)));
        test.preferences->setString(QStringLiteral("beneficiary_id"), kTenant);
    }
    auto& e = db.localEmployees();
    const size_t others = await(db.get(db::select(e))).size();
    auto row = LocalEmployeesCompanion::insert(id, QStringLiteral("المدير"), id, passwordHash(QStringLiteral("1234")),
                                               QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    row.beneficiaryId = kTenant;
    row.phone = QStringLiteral("09110000%1").arg(others, 2, 10, QLatin1Char('0')); // one phone per account
    row.role = role;
    row.permissionsJson = permissionsJson;
    await(db.insert(row));
    const std::optional<LocalEmployee> account = await(db.getSingleOrNull(db::select(e).where(e.id.equals(id))));
    test.app->providers().currentUser.set(account);
    return *account;
}

// The button of a table row's cell whose tooltip is `tooltip` (a reader
// hears it with the row's name).
inline QToolButton* rowButton(LiveListView* view, int row, int column, const QString& tooltip)
{
    QWidget* cell = view->cellWidget(row, column);
    if (!cell)
        return nullptr;
    for (QToolButton* button : cell->findChildren<QToolButton*>())
        if (button->toolTip() == tooltip)
            return button;
    return nullptr;
}

// The texts of one column, row by row.
inline QStringList columnTexts(const LiveTableModelBase& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Waits for the snack bar to show the text; true when it did.
inline bool snackShows(TestApp& test, const QString& text)
{
    return waitUntil([&] { return test.app->window().snackBar().currentText() == text; });
}

} // namespace norvelle::testing
