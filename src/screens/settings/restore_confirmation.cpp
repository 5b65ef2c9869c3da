/*
 * restoreSummary turns a backup into display lines: the company first, then the export date, four
 * table counts and the total row count. confirmRestore takes that first line out and shows it as a
 * wrapping title at the top of the dialog body. It joins the remaining lines into the dialog text
 * and adds a danger-styled warning below. It answers true only when the dialog ends as Accepted.
 */
#include "screens/settings/restore_confirmation.h"

#include "services/backup/tenant_backup.h"
#include "ui/app_theme.h"
#include "ui/confirm_dialog.h"
#include "ui/wrap_anywhere_label.h"
#include "util/bidi_text.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace norvelle {

QStringList restoreSummary(const TenantBackup& backup)
{
    // A backup without a company name is labelled by its beneficiary id instead.
    const QString company = backup.companyName ? *backup.companyName : backup.beneficiaryId;
    // Formats a count line; count with label X and 12 gives "X: 12".
    const auto count = [](const QString& label, qint64 n) { return label + QStringLiteral(": ") + QString::number(n); };
    return {
        QStringLiteral("الشركة: ") + company,
        QStringLiteral("تاريخ النسخة: ")
            + isolateLeftToRight(backup.exportedAt.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
        count(QStringLiteral("الموظفون"), backup.count(QStringLiteral("local_employees"))),
        count(QStringLiteral("الأصناف"), backup.count(QStringLiteral("local_products"))),
        count(QStringLiteral("الفواتير"), backup.count(QStringLiteral("local_sale_events"))),
        count(QStringLiteral("الورديات"), backup.count(QStringLiteral("local_shifts"))),
        count(QStringLiteral("إجمالي السجلات"), backup.totalRows()),
    };
}

QCoro::Task<bool> confirmRestore(QWidget* parent, const TenantBackup& backup)
{
    QStringList lines = restoreSummary(backup);
    ConfirmOptions options;
    options.title = QStringLiteral("استعادة نسخة احتياطية");
    options.confirmText = QStringLiteral("استعادة");
    options.destructive = true;
    // An outside tap or Esc closes the dialog, and any result other than Accepted answers false.
    options.dismissal = AppDialog::Dismissal::OutsideTapOrEsc;
    // Relies on restoreSummary putting the company line first. The remaining lines, date and
    // counts, become the text.
    const QString company = lines.takeFirst();
    options.text = lines.join(QLatin1Char('\n'));
    auto* dialog = new ConfirmDialog(parent, options);

    // A company name has any length: a long one wraps, inside a word too, and
    // the dialog's content scrolls rather than pushing the buttons away.
    auto* title = new WrapAnywhereLabel(company);
    title->setProperty(ThemeProperty::role, ThemeRole::strongText);
    dialog->body()->insertWidget(0, title);
    auto* warning = new WrapAnywhereLabel(QStringLiteral("ستُستبدل كل بيانات هذه الشركة الحالية على هذا الجهاز بمحتوى النسخة. "
                                              "تُحفظ نسخة أمان من البيانات الحالية تلقائياً قبل الاستعادة، ثم يتم "
                                              "تسجيل الخروج."));
    warning->setProperty(ThemeProperty::role, ThemeRole::dangerText);
    dialog->body()->addWidget(warning);
    co_return co_await runDialog(dialog) == QDialog::Accepted;
}

} // namespace norvelle
