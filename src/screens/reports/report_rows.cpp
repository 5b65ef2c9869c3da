#include "screens/reports/report_rows.h"

#include "ui/app_theme.h"
#include "ui/plain_label.h"

#include <QGridLayout>
#include <QLabel>

namespace norvelle {

namespace {

const char* toneName(ReportLine::Tone tone)
{
    switch (tone) {
    case ReportLine::Tone::Success:
        return "success";
    case ReportLine::Tone::Info:
        return "info";
    case ReportLine::Tone::Error:
        return "error";
    case ReportLine::Tone::Plain:
        break;
    }
    return nullptr;
}

} // namespace

ReportRows::ReportRows(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(ThemeSize::cardSpacing);
    m_grid->setVerticalSpacing(8);
    m_grid->setColumnStretch(0, 1);
}

void ReportRows::setLines(const std::vector<ReportLine>& lines)
{
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lines = lines;
    int row = 0;
    for (const ReportLine& line : lines) {
        if (line.dividerBefore) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setProperty(ThemeProperty::role, ThemeRole::divider);
            m_grid->addWidget(divider, row++, 0, 1, 2);
        }
        const char* tone = toneName(line.tone);
        QLabel* label = plainLabel(line.label, line.bold ? ThemeRole::figureTotal : ThemeRole::secondaryText);
        QLabel* value = plainLabel(line.value, line.bold ? ThemeRole::figureTotal : (tone ? ThemeRole::figure : nullptr));
        if (tone)
            value->setProperty(ThemeProperty::tone, tone);
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(value, row++, 1, Qt::AlignTrailing | Qt::AlignVCenter);
    }
}

QString ReportRows::value(const QString& label) const
{
    for (const ReportLine& line : m_lines)
        if (line.label == label)
            return line.value;
    return {};
}

} // namespace norvelle
