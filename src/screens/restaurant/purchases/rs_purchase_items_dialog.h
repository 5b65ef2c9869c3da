#pragma once

#include "database/tables.h"
#include "ui/app_dialog.h"

#include <QHash>

#include <vector>

namespace norvelle {

// The items of a purchase invoice, one entry each: the material's name
// ("؟" once it is no longer active), the quantity as entered with its unit
// and what that came to in the base unit, and at the end the line's price
// and the cost of one base unit. Closed by "إغلاق" or a tap outside.
class RsPurchaseItemsDialog : public AppDialog {
    Q_OBJECT
public:
    // materials: the active materials by id.
    RsPurchaseItemsDialog(QWidget* parent, const std::vector<LocalRsPurchaseItem>& items,
                          const QHash<QString, LocalRsMaterial>& materials);

    QWidget* entry(int index) const;
    int entryCount() const { return m_entries.size(); }

    static QCoro::Task<void> present(QWidget* parent, std::vector<LocalRsPurchaseItem> items,
                                     QHash<QString, LocalRsMaterial> materials);

private:
    QList<QWidget*> m_entries;
};

} // namespace norvelle
