#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;

namespace norvelle {

class ProviderGraph;

// A labelled drop-down of the tenant's active rows of a stock list, by name,
// optionally led by an entry that stands for all of them. It shows the id it
// was given while that row is in the list, and else no choice (the "all"
// entry when offered). While the list loads or when it failed it offers only
// the "all" entry, and says nothing of the failure. It takes the full width
// there is.
class RsListDropdown : public QWidget {
    Q_OBJECT
public:
    void setChosenId(const std::optional<QString>& id);
    std::optional<QString> chosenId() const { return m_chosen; }
    QComboBox* comboBox() const { return m_combo; }

Q_SIGNALS:
    // The user picked an entry: the row's id, or none for the "all" entry.
    void changed(const std::optional<QString>& id);

protected:
    RsListDropdown(const QString& label, std::optional<QString> allText, QWidget* parent);
    // The rows as (name, id), in their order.
    void setEntries(std::vector<std::pair<QString, QString>> entries);

private:
    void showChosen();

    std::optional<QString> m_allText;
    QComboBox* m_combo;
    std::optional<QString> m_chosen;
};

// The warehouses, labelled as its caller says ("المخزن", "من مخزن", "إلى
// مخزن"), optionally led by "كل المخازن".
class RsWarehouseDropdown : public RsListDropdown {
    Q_OBJECT
public:
    RsWarehouseDropdown(ProviderGraph& providers, const QString& label, bool offerAll, QWidget* parent = nullptr);

private:
    LiveTableModel<LocalRsWarehouse>* m_rows;
};

// The materials, labelled "المادة", optionally led by "كل المواد".
class RsMaterialDropdown : public RsListDropdown {
    Q_OBJECT
public:
    RsMaterialDropdown(ProviderGraph& providers, bool offerAll, QWidget* parent = nullptr);

    // The row of the material chosen, while it is listed.
    std::optional<LocalRsMaterial> chosenMaterial() const;

private:
    LiveTableModel<LocalRsMaterial>* m_rows;
};

// The tenant's products that are not deleted, labelled "المنتج", led by
// "كل المنتجات"; a long name is cut with an ellipsis.
class RsProductDropdown : public RsListDropdown {
    Q_OBJECT
public:
    explicit RsProductDropdown(ProviderGraph& providers, QWidget* parent = nullptr);

private:
    LiveTableModel<LocalProduct>* m_rows;
};

} // namespace norvelle
