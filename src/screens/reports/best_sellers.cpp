#include "screens/reports/best_sellers.h"

#include "screens/reports/report_texts.h"
#include "services/reports/report_service.h"
#include "ui/app_theme.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

constexpr int kBarSteps = 1000;

} // namespace

BestSellers::BestSellers(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
}

void BestSellers::clear()
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lines.clear();
}

void BestSellers::setQuantities(const std::vector<std::pair<QString, double>>& quantities,
                                const QHash<QString, QString>& names)
{
    clear();
    if (quantities.empty()) {
        auto* empty = plainLabel(QStringLiteral("لا توجد مبيعات في هذه الفترة لتحديد الأصناف"), ThemeRole::mutedText);
        empty->setWordWrap(true);
        m_layout->addWidget(empty);
        return;
    }
    const auto best = topProducts(quantities);
    const double largest = best.front().second;
    for (const auto& [product, quantity] : best) {
        const QString name = names.value(product, QStringLiteral("منتج غير معروف"));
        const QString amount = ReportTexts::pieces(quantity);
        m_lines << name + QLatin1Char('|') + amount;

        auto* line = new QWidget;
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        auto* nameLabel = plainLabel(name, ThemeRole::strongText);
        nameLabel->setMinimumWidth(0);
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        top->addWidget(nameLabel, 1);
        auto* quantityLabel = plainLabel(amount, ThemeRole::figure);
        quantityLabel->setProperty(ThemeProperty::tone, "success");
        top->addWidget(quantityLabel);
        auto* bar = new QProgressBar;
        bar->setRange(0, kBarSteps);
        bar->setValue(largest > 0 ? int(std::lround(quantity / largest * kBarSteps)) : 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        auto* column = new QVBoxLayout(line);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addLayout(top);
        column->addWidget(bar);
        m_layout->addWidget(line);
    }
}

} // namespace norvelle
