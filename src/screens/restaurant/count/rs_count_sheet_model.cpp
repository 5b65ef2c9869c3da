/*
 * Holds each count line as its ledger row plus the text typed and the unit chosen, and serves them
 * to a table in five columns. setSheet replaces every line in one reset, with nothing typed and
 * the bigger unit of each material's family. Edits reach setData, which stores the text or the
 * unit and signals the row's cells from Actual to Difference as changed. data() then recomputes
 * the difference from counted(), so it follows each keystroke. counted() reads the text as a
 * decimal scaled by the unit's factor, and acceptable() is the rule both the difference cell and
 * the approval apply to that result.
 */
#include "screens/restaurant/count/rs_count_sheet_model.h"

#include "screens/restaurant/common/rs_format.h"
#include "services/stock/rs_units.h"
#include "ui/app_colors.h"
#include "util/bidi_text.h"
#include "util/decimal_parse.h"

#include <QColor>
#include <QFont>

#include <cmath>

namespace norvelle {

namespace {

// Below this a difference is rounding, not stock.
constexpr double kRsCountTolerance = 1e-9;
// Shared by the difference cell and refusedText(), so the view can widen the difference column to
// fit it in bold.
const QString kRsCountRefusedText = QStringLiteral("كمية غير صالحة");

// Counted in the bigger unit of the family by default: kilograms of flour,
// litres of oil.
QString defaultCountUnit(const QString& baseUnit)
{
    // Only grams and millilitres step up; any other base unit, known or not, starts on the piece.
    if (baseUnit == RsUnits::grams)
        return RsUnits::kilograms;
    if (baseUnit == RsUnits::millilitres)
        return RsUnits::litres;
    return RsUnits::piece;
}

// A quantity with its unit, kept left to right inside the page.
QString countQuantityText(const QString& text)
{
    return isolateLeftToRight(text);
}

// A default font with only the bold flag set, returned for the FontRole of the name and difference
// cells.
QFont boldCountFont()
{
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

QString RsCountSheetModel::refusedText()
{
    return kRsCountRefusedText;
}

QString RsCountSheetModel::actualFieldName(const QString& material)
{
    return QStringLiteral("الفعلي: ") + material;
}

QString RsCountSheetModel::unitFieldName(const QString& material)
{
    return QStringLiteral("وحدة الإدخال: ") + material;
}

// The reset makes attached views reread every row at once; each row is moved into its line,
// starting with empty text and the default unit of its base unit.
void RsCountSheetModel::setSheet(std::vector<RsCountRow> rows)
{
    beginResetModel();
    m_lines.clear();
    m_lines.reserve(rows.size());
    for (RsCountRow& row : rows) {
        const QString unit = defaultCountUnit(row.material.baseUnit);
        m_lines.push_back({std::move(row), QString(), unit});
    }
    endResetModel();
}

QString RsCountSheetModel::theoreticalLine(int row) const
{
    // at() throws std::out_of_range for a row outside the sheet, as material() and
    // theoreticalQty() do.
    const RsCountRow& sheet = m_lines.at(size_t(row)).sheet;
    return QStringLiteral("نظري: ") + rsQuantityInLine(sheet.material.baseUnit, sheet.theoreticalQty);
}

QStringList RsCountSheetModel::unitsOf(int row) const
{
    // A base unit with no listed family is offered the general entry units rather than an empty
    // list.
    const QStringList units = RsUnits::unitsFor(material(row).baseUnit);
    return units.isEmpty() ? RsUnits::entryUnits() : units;
}

std::optional<double> RsCountSheetModel::counted(int row) const
{
    const Line& line = m_lines.at(size_t(row));
    // Parsed afresh on each call, so a change of unit rescales the same text: typed 2.5 gives 2.5
    // times the factor of whichever unit is chosen now. Text parseDecimal does not accept gives
    // none.
    const std::optional<double> typed = parseDecimal(line.typed);
    if (!typed)
        return std::nullopt;
    return *typed * RsUnits::factor(line.unit);
}

bool RsCountSheetModel::acceptable(double counted)
{
    // isfinite turns away the infinity or NaN a huge typed number can become once multiplied by
    // the factor; zero passes, so a material found empty counts as found.
    return std::isfinite(counted) && counted >= 0;
}

int RsCountSheetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invalid root has rows or columns.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int RsCountSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RsCountSheetModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows give an empty variant here instead of throwing like the at()-based
    // accessors.
    if (!index.isValid() || size_t(index.row()) >= m_lines.size())
        return {};
    const Line& line = m_lines[size_t(index.row())];
    switch (index.column()) {
    case Material:
        if (role == Qt::DisplayRole)
            return line.sheet.material.name;
        if (role == Qt::FontRole)
            return boldCountFont();
        return {};
    case Theoretical:
        if (role == Qt::DisplayRole)
            return countQuantityText(RsUnits::display(line.sheet.material.baseUnit, line.sheet.theoreticalQty));
        if (role == Qt::ForegroundRole)
            return QColor::fromRgba(AppColors::mutedText);
        return {};
    case Actual:
        if (role == Qt::EditRole)
            return line.typed;
        // Said with its material: a reader going from field to field hears whose it is.
        if (role == Qt::AccessibleTextRole)
            return actualFieldName(line.sheet.material.name);
        // A sign stays in front of its number.
        if (role == Qt::DisplayRole)
            return line.typed.isEmpty() ? QString() : countQuantityText(line.typed);
        return {};
    case Unit:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return line.unit;
        if (role == Qt::AccessibleTextRole)
            return unitFieldName(line.sheet.material.name);
        return {};
    case Difference:
        // The difference is never stored: it is worked out on each request from the current text
        // and unit.
        return differenceData(line, counted(index.row()), role);
    default:
        return {};
    }
}

QVariant RsCountSheetModel::differenceData(const Line& line, std::optional<double> found, int role) const
{
    // Nothing readable typed: nothing to compare.
    if (!found)
        return {};
    const bool refused = !acceptable(*found);
    // 0.0 only keeps the variable defined for a refused quantity; the roles below that read the
    // difference test refused first.
    const double difference = refused ? 0.0 : *found - line.sheet.theoreticalQty;
    switch (role) {
    case Qt::DisplayRole:
        if (refused)
            return kRsCountRefusedText;
        // The sign stays in front of the number.
        return countQuantityText((difference >= 0 ? QStringLiteral("+") : QString()) +
                                 RsUnits::display(line.sheet.material.baseUnit, difference));
    case Qt::ForegroundRole:
        // The tolerance works both ways: a difference inside plus or minus 1e-9 stays muted, so
        // rounding from a unit factor never shows as a shortage or surplus; at or below -1e-9 is
        // the error colour, at or above 1e-9 the warning colour.
        if (refused || difference <= -kRsCountTolerance)
            return QColor::fromRgba(AppColors::error);
        return QColor::fromRgba(difference >= kRsCountTolerance ? AppColors::warning : AppColors::mutedText);
    case Qt::FontRole:
        return boldCountFont();
    default:
        return {};
    }
}

bool RsCountSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || size_t(index.row()) >= m_lines.size())
        return false;
    Line& line = m_lines[size_t(index.row())];
    if (index.column() == Actual) {
        // An unchanged quantity returns true without signalling, so an editor writing on each
        // keystroke does not repaint the row for nothing.
        if (line.typed == value.toString())
            return true;
        line.typed = value.toString();
    } else if (index.column() == Unit) {
        // Only a unit of the material's family; the typed text stays and is
        // read in the new unit.
        if (!unitsOf(index.row()).contains(value.toString()))
            return false;
        line.unit = value.toString();
    } else {
        return false;
    }
    // Both edits move the difference, so the signal covers the row from Actual through Unit to
    // Difference.
    Q_EMIT dataChanged(this->index(index.row(), Actual), this->index(index.row(), Difference));
    return true;
}

Qt::ItemFlags RsCountSheetModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the quantity and the unit can be edited; the name, theoretical and difference cells
    // stay read-only.
    if (index.column() == Actual || index.column() == Unit)
        return flags | Qt::ItemIsEditable;
    return flags;
}

QVariant RsCountSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Material:
        return QStringLiteral("المادة");
    case Theoretical:
        return QStringLiteral("نظري");
    case Actual:
        return QStringLiteral("الفعلي");
    case Unit:
        return QStringLiteral("الوحدة");
    case Difference:
        return QStringLiteral("الفرق");
    default:
        return {};
    }
}

} // namespace norvelle
