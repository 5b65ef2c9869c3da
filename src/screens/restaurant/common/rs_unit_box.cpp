/*
 * Keeps the box's chosen unit code in m_unit and emits unitChanged only when that code changes,
 * whether the user picks an item or a new offer drops the chosen one.
 */
#include "screens/restaurant/common/rs_unit_box.h"

#include "services/stock/rs_units.h"

#include <QSignalBlocker>

namespace norvelle {

QStringList rsEntryUnitsFor(const std::optional<QString>& baseUnit)
{
    const QStringList units = baseUnit ? RsUnits::unitsFor(*baseUnit) : QStringList();
    // A base unit with no units listed gives an empty list, and so the full entry list.
    return units.isEmpty() ? RsUnits::entryUnits() : units;
}

RsUnitBox::RsUnitBox(const QString& unit, QWidget* parent) : QComboBox(parent), m_unit(unit)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString chosen = itemData(index).toString();
        if (chosen == m_unit)
            return;
        m_unit = chosen;
        Q_EMIT unitChanged(m_unit);
    });
}

void RsUnitBox::offer(const QStringList& units, const std::optional<QString>& fallback)
{
    std::vector<Entry> entries;
    for (const QString& unit : units)
        entries.emplace_back(unit, unit);
    offer(entries, fallback);
}

void RsUnitBox::offer(const std::vector<Entry>& entries, const std::optional<QString>& fallback)
{
    // Blocked so that clearing and refilling emit no index signals; a change of unit is signalled
    // once, below.
    const QSignalBlocker blocker(this);
    clear();
    for (const auto& [text, code] : entries)
        addItem(text, code);
    int index = findData(m_unit);
    if (index < 0 && count() > 0) {
        index = fallback ? findData(*fallback) : 0;
        // A fallback that is not offered gives way to the first entry.
        index = index < 0 ? 0 : index;
    }
    setCurrentIndex(index);
    // With nothing offered, the index is -1 and m_unit stays as it was.
    const QString shown = index >= 0 ? itemData(index).toString() : m_unit;
    if (shown == m_unit)
        return;
    m_unit = shown;
    Q_EMIT unitChanged(m_unit);
}

} // namespace norvelle
