#pragma once

#include "ui/app_dialog.h"

#include <QString>

#include <optional>

namespace norvelle {

class ProviderGraph;
class RsMaterialDropdown;
class RsQuantityInUnit;
class RsWarehouseDropdown;

// What the transfer dialog gathered; each choice may be missing.
struct RsTransferRequest {
    std::optional<QString> materialId;
    std::optional<QString> fromWarehouseId;
    std::optional<QString> toWarehouseId;
    double quantity = 0.0; // base units
};

// "تحويل بين مخزنين": the material, the two warehouses and the quantity in
// an entry unit ("kg" at first). It checks nothing: "تحويل" hands over what
// is there.
class RsTransferDialog : public AppDialog {
    Q_OBJECT
public:
    RsTransferDialog(ProviderGraph& providers, QWidget* parent);

    RsTransferRequest request() const;

    RsMaterialDropdown* materialBox() const { return m_material; }
    RsWarehouseDropdown* fromBox() const { return m_from; }
    RsWarehouseDropdown* toBox() const { return m_to; }
    RsQuantityInUnit* quantity() const { return m_quantity; }
    QPushButton* transferButton() const { return m_transfer; }

    // What was gathered once "تحويل" was pressed; none when cancelled.
    static QCoro::Task<std::optional<RsTransferRequest>> ask(ProviderGraph& providers, QWidget* parent);

private:
    RsMaterialDropdown* m_material;
    RsWarehouseDropdown* m_from;
    RsWarehouseDropdown* m_to;
    RsQuantityInUnit* m_quantity;
    QPushButton* m_transfer;
};

} // namespace norvelle
