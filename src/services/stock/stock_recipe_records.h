#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvelle {

// One line of a recipe as the recipe editor saves or prices it. The quantity
// is in the material's base unit, for the recipe's whole yield; the unit is
// the one the user typed it in, kept for display.
struct RsRecipeLineInput {
    QString materialId;
    double quantity = 0.0;
    QString unit;
    double wastePercent = 0.0;

    bool operator==(const RsRecipeLineInput&) const = default;
};

// One line's cost per portion; none when its material has no cost.
struct RsCostLine {
    QString materialId;
    std::optional<double> cost;

    bool operator==(const RsCostLine&) const = default;
};

// The cost of one portion: a cost line per input line in input order, the
// sum of the known line costs, and the names of the materials without a
// cost in line order (the total is incomplete while any is listed).
struct RsRecipeCost {
    std::vector<RsCostLine> lines;
    double total = 0.0;
    QStringList missing;

    bool operator==(const RsRecipeCost&) const = default;
};

// The unit cost now of each distinct material asked for; none where the
// material has no cost or is unknown.
using RsUnitCosts = QHash<QString, std::optional<double>>;

// Where the consumption of past sales stands. A run books every completed
// sale not yet consumed; done counts the sale lines handled so far of the
// total the run found pending.
struct RsConsumptionState {
    bool running = false;
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const RsConsumptionState&) const = default;
};

} // namespace norvelle
