#pragma once

#include "screens/reports/report_lines.h"

#include <QWidget>

class QGridLayout;

namespace norvelle {

// Lines of figures, one under the other: the label at the start, the value
// at the end, coloured and weighted as each line says.
class ReportRows : public QWidget {
    Q_OBJECT
public:
    explicit ReportRows(QWidget* parent = nullptr);

    void setLines(const std::vector<ReportLine>& lines);
    const std::vector<ReportLine>& lines() const { return m_lines; }
    // The value shown beside the label, empty when there is no such line.
    QString value(const QString& label) const;

private:
    QGridLayout* m_grid;
    std::vector<ReportLine> m_lines;
};

} // namespace norvelle
