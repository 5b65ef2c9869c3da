#include "screens/tables/order_panel.h"

#include "screens/tables/table_texts.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/flow_layout.h"
#include "ui/icon_text_button.h"
#include "ui/keyed_rows.h"
#include "ui/page_title.h"
#include "ui/painted_icon.h"
#include "ui/progress_button.h"
#include "ui/scroll_into_view.h"
#include "ui/tab_stops.h"
#include "ui/vertical_scroll.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The lines the list keeps room for however short the window is.
constexpr int kOrderLinesAlwaysShown = 4;

// The first row that is new or holds another quantity than before; -1 when
// none is.
int orderRowAddedOrChanged(const std::vector<OrderPanelView::Row>& before,
                           const std::vector<OrderPanelView::Row>& after)
{
    for (size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || after[i].id != before[i].id || after[i].line.quantity != before[i].line.quantity)
            return int(i);
    return -1;
}

} // namespace

OrderPanel::OrderPanel(QWidget* parent)
    : QWidget(parent), m_title(new QLabel), m_waiter(new QLabel), m_opened(new QLabel), m_lines(new QWidget),
      m_linesLayout(new QVBoxLayout(m_lines)),
      m_empty(new QLabel(QStringLiteral("لا توجد طلبات بعد. اضغط على الأصناف لإضافتها."))),
      m_printOnSave(new QCheckBox(QStringLiteral("طباعة الطلب عند الحفظ"))),
      m_save(new IconTextButton(paintedIcon(IconGlyph::Check, QColor::fromRgba(AppColors::background)),
                                QStringLiteral("حفظ الطلب"))),
      m_total(new QLabel),
      m_interim(new IconTextButton(paintedIcon(IconGlyph::Print, QColor::fromRgba(AppColors::text)),
                                   QStringLiteral("طباعة الطلبات المحفوظة"))),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);
    // Everything above the saving (its print switch and button) scrolls as
    // one when the window is too short for it: saving stays in view, and
    // the lines keep room for four of them while the rest (the table's
    // details, the total, the printing, the closing) gives way.
    const PanelSheet sheet = panelSheet(8);
    QVBoxLayout* column = sheet.column;
    m_layout->addWidget(sheet.area, 1);

    // The table, its waiter and its opening time on one line while there is room.
    auto* details = new QWidget;
    auto* flow = new FlowLayout(details, 12, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QWidget;
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(paintedIcon(IconGlyph::Table, QColor::fromRgba(AppColors::primary)).pixmap(ThemeSize::toolIcon));
    m_title->setTextFormat(Qt::PlainText);
    markPageTitle(m_title);
    m_title->setProperty(ThemeProperty::role, ThemeRole::cardTitle);
    titleLayout->addWidget(icon);
    titleLayout->addWidget(m_title, 1);
    flow->addWidget(titleRow);
    for (QLabel* label : {m_waiter, m_opened}) {
        label->setTextFormat(Qt::PlainText);
        label->setProperty(ThemeProperty::role, ThemeRole::secondaryText);
        flow->addWidget(label);
    }
    column->addWidget(details);

    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(6);
    // The unsaved drafts under their heading, then the saved lines, under
    // theirs when drafts stand above them.
    m_draftsHeading = heading(QStringLiteral("سلة الطلب (غير محفوظة بعد):"));
    m_savedHeading = heading(QStringLiteral("الأصناف المحفوظة:"));
    for (QLabel* label : {m_empty, m_draftsHeading, m_savedHeading})
        m_linesLayout->addWidget(label);
    m_linesLayout->addStretch(1);
    m_draftRows = std::make_unique<KeyedRows>(m_linesLayout, m_draftsHeading);
    m_savedRows = std::make_unique<KeyedRows>(m_linesLayout, m_savedHeading);
    // As wide as the lines' figures and buttons need: on a small screen the
    // products give way, not the order.
    auto* scroll = new VerticalScroll(m_lines);
    scroll->setFillsHeight(true);
    scroll->setKeepsContentWidth(true);
    scroll->setMinimumRows(kOrderLinesAlwaysShown,
                           [](const QWidget* widget) { return qobject_cast<const OrderLineRow*>(widget) != nullptr; });
    column->addWidget(scroll, 1);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty(ThemeProperty::role, ThemeRole::secondaryText);

    auto* divider = new QFrame;
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* totalRow = new QHBoxLayout;
    auto* totalLabel = new QLabel(QStringLiteral("الإجمالي حتى الآن"));
    totalLabel->setProperty(ThemeProperty::role, ThemeRole::strongText);
    m_total->setProperty(ThemeProperty::role, ThemeRole::figureTotal);
    m_total->setProperty(ThemeProperty::tone, "success");
    totalRow->addWidget(totalLabel, 1);
    totalRow->addWidget(m_total);
    column->addLayout(totalRow);
    m_interim->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    column->addWidget(m_interim);
    m_sheetColumn = column;
    m_layout->addWidget(m_printOnSave);
    m_layout->addWidget(m_save);

    connect(m_printOnSave, &QCheckBox::toggled, this, &OrderPanel::printOnSaveChanged);
    connect(m_save, &QPushButton::clicked, this, &OrderPanel::saveClicked);
    connect(m_interim, &QPushButton::clicked, this, &OrderPanel::interimClicked);
    setView({});
}

QLabel* OrderPanel::heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty(ThemeProperty::role, ThemeRole::strongText);
    return label;
}

void OrderPanel::setView(OrderPanelView view)
{
    const int draft = orderRowAddedOrChanged(m_view.drafts, view.drafts);
    const int saved = orderRowAddedOrChanged(m_view.saved, view.saved);
    m_view = std::move(view);
    m_title->setText(QStringLiteral("طاولة ") + m_view.tableNumber);
    m_waiter->setVisible(m_view.waiterName.has_value());
    m_waiter->setText(QStringLiteral("الويتر: ") + m_view.waiterName.value_or(QString()));
    m_opened->setVisible(m_view.openedAt.has_value());
    if (m_view.openedAt)
        m_opened->setText(QStringLiteral("فُتحت: ") + m_view.openedAt->toLocalTime().toString(QStringLiteral("HH:mm")));
    showLines();
    // The line just added, or whose quantity changed, comes into view.
    if (draft >= 0 && draft < m_draftRows->count())
        scrollIntoViewOnceLaidOut(m_draftRows->row(draft));
    else if (saved >= 0 && saved < m_savedRows->count())
        scrollIntoViewOnceLaidOut(m_savedRows->row(saved));

    const QSignalBlocker blocker(m_printOnSave);
    m_printOnSave->setChecked(m_view.printOnSave);
    m_printOnSave->setEnabled(!m_view.busy);
    m_save->setEnabled(!m_view.busy && !m_view.drafts.empty());
    m_interim->setEnabled(!m_view.busy);
    m_total->setText(tableAmountText(m_view.total));

    if (m_view.mayClose && !m_close) {
        m_close = new ProgressButton(paintedIcon(IconGlyph::Money, QColor::fromRgba(AppColors::background)),
                                     QStringLiteral("إغلاق الحساب"), QStringLiteral("إغلاق الحساب"));
        m_sheetColumn->addWidget(m_close);
        // Made after the rest of the window, it would join the end of its
        // keys' chain: Tab meets it where it shows, after the printing.
        placeTabStopsAfter(m_interim, {m_close});
        connect(m_close, &QPushButton::clicked, this, &OrderPanel::closeClicked);
    } else if (!m_view.mayClose && m_close) {
        delete m_close;
        m_close = nullptr;
    }
    if (m_close) {
        m_close->setBusy(m_view.busy);
        m_close->setEnabled(!m_view.busy);
    }
}

void OrderPanel::showRows(KeyedRows& rows, const std::vector<OrderPanelView::Row>& shown, const QString& dropTooltip,
                          RowSignals reports)
{
    // A row stays the same widgets while its product (a draft's) or its
    // line (a saved one's) stays in the order.
    QStringList ids;
    for (const OrderPanelView::Row& row : shown)
        ids.append(row.id);
    rows.show(
        ids,
        [this, &shown, dropTooltip, reports](int index) {
            auto* line = new OrderLineRow(shown[size_t(index)].line, dropTooltip);
            const QString id = shown[size_t(index)].id;
            connect(line, &OrderLineRow::dropClicked, this, [this, id, signal = reports.drop] { Q_EMIT(this->*signal)(id); });
            connect(line, &OrderLineRow::minusClicked, this, [this, id, signal = reports.minus] { Q_EMIT(this->*signal)(id); });
            connect(line, &OrderLineRow::plusClicked, this, [this, id, signal = reports.plus] { Q_EMIT(this->*signal)(id); });
            return line;
        },
        [&shown, dropTooltip](QWidget* line, int index) {
            auto* row = static_cast<OrderLineRow*>(line);
            row->setView(shown[size_t(index)].line);
            row->setDropTooltip(dropTooltip);
        });
}

void OrderPanel::showLines()
{
    const bool drafts = !m_view.drafts.empty();
    const bool saved = !m_view.saved.empty();
    m_empty->setVisible(!drafts && !saved);
    m_draftsHeading->setVisible(drafts);
    m_savedHeading->setVisible(drafts && saved);
    showRows(*m_draftRows, m_view.drafts, QStringLiteral("إزالة"),
             {&OrderPanel::draftRemove, &OrderPanel::draftMinus, &OrderPanel::draftPlus});
    showRows(*m_savedRows, m_view.saved, m_view.mayCancel ? QStringLiteral("إلغاء الصنف") : QString(),
             {&OrderPanel::savedCancel, &OrderPanel::savedMinus, &OrderPanel::savedPlus});
    m_drafts = m_draftRows->rowsAs<OrderLineRow>();
    m_saved = m_savedRows->rowsAs<OrderLineRow>();
}

OrderPanel::~OrderPanel() = default;

} // namespace norvelle
