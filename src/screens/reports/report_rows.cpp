/*
 * Draws ReportLine values as rows of label and value, with the theme's role and tone set as
 * dynamic properties on each label. setLines keeps the lines and hands their labels to KeyedRows
 * as keys, with a factory for a new ReportRow and a filler that shows the line at each index.
 * value() looks a figure up by label among the lines last set.
 */
#include "screens/reports/report_rows.h"

#include "ui/app_theme.h"
#include "ui/keyed_rows.h"
#include "ui/plain_label.h"
#include "ui/reachable_figure.h"
#include "ui/text_in_place.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Plain has no tone and comes back null, so the property is cleared rather than set.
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

// Dresses the label in the theme's role and tone, polished again only when
// they change.
void dress(QLabel* label, const char* role, const char* tone)
{
    // A null role or tone becomes an invalid QVariant, which clears that property.
    const QVariant roleValue = role ? QVariant(QString::fromLatin1(role)) : QVariant();
    const QVariant toneValue = tone ? QVariant(QString::fromLatin1(tone)) : QVariant();
    if (label->property(ThemeProperty::role) == roleValue && label->property(ThemeProperty::tone) == toneValue)
        return;
    label->setProperty(ThemeProperty::role, roleValue);
    label->setProperty(ThemeProperty::tone, toneValue);
    // Style sheets read dynamic properties when a widget is polished, so a change needs an
    // unpolish and a polish before it shows.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

// One line: a divider above it when it opens a group, its label and its value.
class ReportRow : public QWidget {
public:
    ReportRow() : m_divider(new QFrame), m_label(plainLabel()), m_value(plainLabel())
    {
        m_divider->setFrameShape(QFrame::HLine);
        m_divider->setProperty(ThemeProperty::role, ThemeRole::divider);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(m_divider);
        auto* row = new QHBoxLayout;
        row->setSpacing(ThemeSize::cardSpacing);
        row->addWidget(m_label, 1);
        row->addWidget(m_value, 0, Qt::AlignTrailing | Qt::AlignVCenter);
        column->addLayout(row);
    }

    void show(const ReportLine& line)
    {
        m_divider->setVisible(line.dividerBefore);
        const char* tone = toneName(line.tone);
        // A bold line uses the total role for both label and value; otherwise the value takes the
        // figure role only when it has a tone.
        dress(m_label, line.bold ? ThemeRole::figureTotal : ThemeRole::secondaryText, nullptr);
        dress(m_value, line.bold ? ThemeRole::figureTotal : (tone ? ThemeRole::figure : nullptr), tone);
        showTextInPlace(m_label, line.label);
        showTextInPlace(m_value, line.value);
        // The value's spoken text puts the label before the figure.
        reachFigure(m_value, line.label + u' ' + line.value, m_label);
    }

private:
    QFrame* m_divider;
    QLabel* m_label;
    QLabel* m_value;
};

} // namespace

ReportRows::ReportRows(QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_rows(std::make_unique<KeyedRows>(m_column))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

ReportRows::~ReportRows() = default;

void ReportRows::setLines(const std::vector<ReportLine>& lines)
{
    // Stored before show, because the filler reads each line from m_lines by index.
    m_lines = lines;
    QStringList labels;
    for (const ReportLine& line : lines)
        labels.append(line.label);
    m_rows->show(
        labels, [](int) { return new ReportRow; },
        [this](QWidget* row, int index) { static_cast<ReportRow*>(row)->show(m_lines[size_t(index)]); });
}

QString ReportRows::value(const QString& label) const
{
    // With two lines of the same label, the first one's value is returned.
    for (const ReportLine& line : m_lines)
        if (line.label == label)
            return line.value;
    return {};
}

} // namespace norvelle
