/*
 * Shows the products sold most as a column of lines, each a name, a quantity and a bar scaled
 * against the largest quantity listed. setQuantities narrows the quantities through topProducts
 * and keeps a "name|quantity" text per line for lines(). It hands the product ids to KeyedRows as
 * keys, with a factory for a new BestSellerLine and a filler for each index. The empty label sits
 * in the same layout and shows only when there is nothing to list.
 */
#include "screens/reports/best_sellers.h"

#include "screens/reports/report_texts.h"
#include "services/reports/report_service.h"
#include "ui/app_theme.h"
#include "ui/keyed_rows.h"
#include "ui/plain_label.h"
#include "ui/reachable_figure.h"
#include "ui/text_in_place.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

// Bars run from 0 to this many steps, so a share is kept to a tenth of a percent rather than to
// whole percents.
constexpr int kBarSteps = 1000;

// One product: its name and quantity over its bar.
class BestSellerLine : public QWidget {
public:
    BestSellerLine() : m_name(plainLabel({}, ThemeRole::strongText)), m_quantity(plainLabel({}, ThemeRole::figure)),
                       m_bar(new QProgressBar)
    {
        // With an Ignored policy and no minimum width, a long name shrinks into the room the
        // quantity leaves instead of widening the line.
        m_name->setMinimumWidth(0);
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_quantity->setProperty(ThemeProperty::tone, "success");
        m_bar->setRange(0, kBarSteps);
        m_bar->setTextVisible(false);
        m_bar->setMaximumHeight(6);
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(m_name, 1);
        top->addWidget(m_quantity);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addLayout(top);
        column->addWidget(m_bar);
    }

    void show(const QString& name, const QString& quantity, int fill)
    {
        showTextInPlace(m_name, name);
        showTextInPlace(m_quantity, quantity);
        // The quantity's spoken text carries the product name in front of it.
        reachFigure(m_quantity, name + QStringLiteral(": ") + quantity);
        m_bar->setValue(fill);
    }

private:
    QLabel* m_name;
    QLabel* m_quantity;
    QProgressBar* m_bar;
};

} // namespace

BestSellers::BestSellers(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_rows(std::make_unique<KeyedRows>(m_layout)),
      m_empty(plainLabel(QStringLiteral("لا توجد مبيعات في هذه الفترة لتحديد الأصناف"), ThemeRole::mutedText))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_empty->setWordWrap(true);
    m_empty->hide();
    m_layout->addWidget(m_empty);
}

BestSellers::~BestSellers() = default;

void BestSellers::clear()
{
    // Emptying the lines also shows the empty text, so it is hidden again and a cleared list shows
    // nothing at all.
    setQuantities({}, {});
    m_empty->hide();
}

void BestSellers::setQuantities(const std::vector<std::pair<QString, double>>& quantities,
                                const QHash<QString, QString>& names)
{
    // An empty list skips topProducts altogether.
    const auto best = quantities.empty() ? quantities : topProducts(quantities);
    // The first entry of best is the quantity every bar is measured against.
    const double largest = best.empty() ? 0.0 : best.front().second;
    const auto nameOf = [&names](const QString& product) {
        return names.value(product, QStringLiteral("منتج غير معروف"));
    };
    m_lines.clear();
    QStringList products;
    for (const auto& [product, quantity] : best) {
        products.append(product);
        m_lines << nameOf(product) + QLatin1Char('|') + ReportTexts::pieces(quantity);
    }
    m_rows->show(
        products, [](int) { return new BestSellerLine; },
        [&](QWidget* line, int index) {
            const auto& [product, quantity] = best[size_t(index)];
            // A fill is the product's share of the largest, in bar steps: with a largest of 40, a
            // quantity of 10 gives lround(0.25 × 1000) = 250, a quarter bar. A zero largest leaves
            // every bar empty.
            const int fill = largest > 0 ? int(std::lround(quantity / largest * kBarSteps)) : 0;
            static_cast<BestSellerLine*>(line)->show(nameOf(product), ReportTexts::pieces(quantity), fill);
        });
    m_empty->setVisible(best.empty());
}

} // namespace norvelle
