#pragma once

#include "services/stock/stock_operation_records.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace norvelle {

// The lines of a count sheet: each material with the quantity the ledger
// expects, the quantity found as typed, the unit it was typed in (one of
// the material's family, the bigger one at first) and the difference, which
// follows what is typed: amber when more was found, red when less, muted
// when none. A quantity that cannot be counted (below zero, or beyond any
// number once in base units) shows "كمية غير صالحة" in place of the
// difference.
class RsCountSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Material, Theoretical, Actual, Unit, Difference, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // What a screen reader calls a material's quantity field and unit box.
    static QString actualFieldName(const QString& material);
    static QString unitFieldName(const QString& material);
    // What the difference says of a quantity that cannot be counted.
    static QString refusedText();

    // A new sheet, with nothing typed.
    void setSheet(std::vector<RsCountRow> rows);
    void clear() { setSheet({}); }
    bool isEmpty() const { return m_lines.empty(); }
    const LocalRsMaterial& material(int row) const { return m_lines.at(size_t(row)).sheet.material; }
    double theoreticalQty(int row) const { return m_lines.at(size_t(row)).sheet.theoreticalQty; }
    // What the row's material is expected to hold, as the line under its
    // name says it where the theoretical column has no room.
    QString theoreticalLine(int row) const;
    // The units the row's quantity may be typed in.
    QStringList unitsOf(int row) const;

    // The quantity found, in base units; none while nothing readable is
    // typed (the material is then not counted). It may be negative or not
    // finite: see acceptable().
    std::optional<double> counted(int row) const;
    static bool acceptable(double counted);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Line {
        RsCountRow sheet;
        QString typed;
        QString unit;
    };

    QVariant differenceData(const Line& line, std::optional<double> counted, int role) const;

    std::vector<Line> m_lines;
};

} // namespace norvelle
