/*
 * Stock-page helpers for material lists: a lookup by id over the rows at hand, and filling a combo
 * box with each name shown and its id as item data.
 */
#include "screens/restaurant/common/rs_material_list.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace norvelle {

const LocalRsMaterial* rsFindMaterial(const std::vector<LocalRsMaterial>& materials, const QString& id)
{
    for (const LocalRsMaterial& material : materials) {
        if (material.id == id)
            return &material;
    }
    return nullptr;
}

void rsShowMaterials(QComboBox* box, const std::vector<LocalRsMaterial>& materials,
                     const std::optional<QString>& chosenId)
{
    // Blocked so clearing and refilling send the box's listeners no index changes.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const LocalRsMaterial& material : materials)
        box->addItem(material.name, material.id);
    // findData gives -1 for an id not listed, so the box shows no choice.
    box->setCurrentIndex(chosenId ? box->findData(*chosenId) : -1);
}

} // namespace norvelle
