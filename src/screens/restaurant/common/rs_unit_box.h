#pragma once

#include <QComboBox>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace norvelle {

// The entry units a quantity of a material may be typed in: those of its
// base unit, or all six ("g", "kg", "ml", "L", "piece", "unit") while there
// is no material, or when its base unit is none of the three.
QStringList rsEntryUnitsFor(const std::optional<QString>& baseUnit);

// The choice of the unit a quantity is typed in. The unit chosen stays
// while it is offered; when the offer changes without it, the box falls back
// to the unit its caller names (the first offered by default).
class RsUnitBox : public QComboBox {
    Q_OBJECT
public:
    using Entry = std::pair<QString, QString>; // what the box shows, the unit's code

    explicit RsUnitBox(const QString& unit, QWidget* parent = nullptr);

    // Offers the units, each shown as its own code.
    void offer(const QStringList& units, const std::optional<QString>& fallback = std::nullopt);
    void offer(const std::vector<Entry>& entries, const std::optional<QString>& fallback = std::nullopt);
    QString unit() const { return m_unit; }

Q_SIGNALS:
    // The user picked a unit, or the offer moved the box to another one.
    void unitChanged(const QString& unit);

private:
    QString m_unit;
};

} // namespace norvelle
