#pragma once

#include "ui/app_dialog.h"

#include <QString>

#include <optional>

class QLineEdit;

namespace norvelle {

class ChoiceRow;
class ProviderGraph;
class RsMaterialDropdown;
class RsQuantityInUnit;
class RsWarehouseDropdown;

// What the adjustment dialog gathered; the choices may be missing.
struct RsAdjustRequest {
    std::optional<QString> materialId;
    std::optional<QString> warehouseId;
    bool increase = true;
    double quantity = 0.0; // base units
    QString reason;        // as typed
};

// "تعديل مخزون": the material, the warehouse (preset to the one given),
// increase or decrease, the quantity in an entry unit ("kg" at first) and
// the reason. It checks nothing: "تنفيذ" hands over what is there.
class RsAdjustDialog : public AppDialog {
    Q_OBJECT
public:
    RsAdjustDialog(ProviderGraph& providers, const std::optional<QString>& warehouseId, QWidget* parent);

    RsAdjustRequest request() const;

    RsMaterialDropdown* materialBox() const { return m_material; }
    RsWarehouseDropdown* warehouseBox() const { return m_warehouse; }
    ChoiceRow* directionChoice() const { return m_direction; }
    RsQuantityInUnit* quantity() const { return m_quantity; }
    QLineEdit* reasonField() const { return m_reason; }
    QPushButton* applyButton() const { return m_apply; }

    // What was gathered once "تنفيذ" was pressed; none when cancelled.
    static QCoro::Task<std::optional<RsAdjustRequest>> ask(ProviderGraph& providers,
                                                           std::optional<QString> warehouseId, QWidget* parent);

private:
    RsMaterialDropdown* m_material;
    RsWarehouseDropdown* m_warehouse;
    ChoiceRow* m_direction;
    RsQuantityInUnit* m_quantity;
    QLineEdit* m_reason;
    QPushButton* m_apply;
};

} // namespace norvelle
