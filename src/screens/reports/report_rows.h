#pragma once

#include "screens/reports/report_lines.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace norvelle {

class KeyedRows;

// Lines of figures, one under the other: the label at the start, the value
// at the end, coloured and weighted as each line says. Each value is a stop
// of the keyboard that a reader hears with its label ("الرصيد الافتتاحي:
// 100.00 ج"): Tab reaches every figure, and the page scrolls to it, however
// little of the report the window shows. A line keeps its widgets while its
// label stays, its value changing in place.
class ReportRows : public QWidget {
    Q_OBJECT
public:
    explicit ReportRows(QWidget* parent = nullptr);
    ~ReportRows() override;

    void setLines(const std::vector<ReportLine>& lines);
    const std::vector<ReportLine>& lines() const { return m_lines; }
    // The value shown beside the label, empty when there is no such line.
    QString value(const QString& label) const;

private:
    QVBoxLayout* m_column;
    std::unique_ptr<KeyedRows> m_rows;
    std::vector<ReportLine> m_lines;
};

} // namespace norvelle
