#pragma once

#include "database/tables.h"

#include <optional>
#include <vector>

class QComboBox;

namespace norvelle {

// The material of the id among the rows shown, or null when it is not (or no
// longer) listed.
const LocalRsMaterial* rsFindMaterial(const std::vector<LocalRsMaterial>& materials, const QString& id);

// Lists the materials in the box (name, id) and shows the chosen one; with no
// empty entry, a choice that is not listed shows as none.
void rsShowMaterials(QComboBox* box, const std::vector<LocalRsMaterial>& materials,
                     const std::optional<QString>& chosenId);

} // namespace norvelle
