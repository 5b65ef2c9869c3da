#include "ui/live_list_view.h"

#include "ui/app_theme.h"
#include "ui/live_table_model.h"
#include "ui/state_view.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace norvelle {

LiveListView::LiveListView(LiveTableModelBase* model, const QString& emptyText, QWidget* parent)
    : QWidget(parent), m_model(model), m_table(new QTableView)
{
    m_table->setProperty(ThemeProperty::role, ThemeRole::tableView);
    m_table->setModel(model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_state = new StateView(m_table, emptyText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    connect(model, &LiveTableModelBase::stateChanged, this, &LiveListView::refresh);
    refresh();
}

void LiveListView::setCellWidgets(int column, std::function<QWidget*(int row)> make)
{
    m_cellWidgets.emplace_back(column, std::move(make));
    placeCellWidgets();
    fitHeight();
}

void LiveListView::refresh()
{
    switch (m_model->state()) {
    case LiveTableModelBase::State::Loading:
        m_state->showLoading();
        break;
    case LiveTableModelBase::State::Error:
        m_state->showError(m_model->error());
        break;
    case LiveTableModelBase::State::Ready:
        if (m_model->rowCount() == 0) {
            m_state->showEmpty();
        } else {
            placeCellWidgets();
            fitHeight();
            m_state->showContent();
        }
        break;
    }
}

void LiveListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void LiveListView::placeCellWidgets()
{
    for (const auto& [column, make] : m_cellWidgets)
        for (int row = 0; row < m_model->rowCount(); ++row)
            m_table->setIndexWidget(m_model->index(row, column), make(row));
    if (!m_cellWidgets.empty())
        m_table->resizeRowsToContents();
}

void LiveListView::fitHeight()
{
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_table->rowHeight(row);
    // Room for the sideways scroll bar when the columns do not fit.
    if (m_table->horizontalHeader()->length() > m_table->width() - 2 * m_table->frameWidth())
        height += m_table->horizontalScrollBar()->sizeHint().height();
    m_table->setFixedHeight(height);
}

} // namespace norvelle
