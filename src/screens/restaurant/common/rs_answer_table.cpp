/*
 * Holds a query's answer in a StateView whose content is a holder column: the current table on
 * top, the footer label under it. Every show call first runs showLoading, which hides any previous
 * table and schedules it for deletion, so the holder has at most one table. showRows then builds a
 * fresh table from the stored headers and yielding columns, inserts it, and switches the StateView
 * to its content.
 */
#include "screens/restaurant/common/rs_answer_table.h"

#include "ui/app_theme.h"
#include "ui/plain_label.h"
#include "ui/state_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace norvelle {

RsAnswerTable::RsAnswerTable(QStringList headers, const QString& failureText, QWidget* parent)
    : QWidget(parent),
      m_headers(std::move(headers)),
      m_holder(new QWidget),
      m_footer(wrappedLabel({}, ThemeRole::strongText))
{
    // The holder is given to the StateView. The footer goes in first, so a table inserted at index
    // 0 later lands above it.
    auto* column = new QVBoxLayout(m_holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::fieldSpacing);
    column->addWidget(m_footer);
    m_state = new StateView(m_holder);
    m_state->setFailureText(failureText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    // Starts loading, with no table.
    showLoading();
}

void RsAnswerTable::showLoading()
{
    // Hidden at once because deleteLater removes the widget only when control returns to the event
    // loop. The pointer is cleared so table() reports null from now on.
    if (m_table) {
        m_table->hide();
        m_table->deleteLater();
        m_table = nullptr;
    }
    m_state->showLoading();
}

void RsAnswerTable::showFailure()
{
    // Drops any table first so table() is null while failed. No text of its own is passed; the
    // failure text set in the constructor is what the StateView has.
    showLoading();
    m_state->showError({});
}

void RsAnswerTable::showRows(const std::vector<std::vector<RsCell>>& rows, const std::optional<QString>& footer,
                             TextTone footerTone)
{
    showLoading();
    m_table = rsTable(m_headers, rows, std::nullopt, m_yielding);
    static_cast<QVBoxLayout*>(m_holder->layout())->insertWidget(0, m_table);
    m_footer->setText(footer.value_or(QString()));
    // With no footer the label is hidden, not just emptied, so it takes no space under the rows.
    m_footer->setVisible(footer.has_value());
    const QVariant colour = LiveTableModelBase::toneColour(footerTone);
    // An invalid tone colour clears the stylesheet, leaving the label to its strongText role.
    m_footer->setStyleSheet(colour.isValid() ? QStringLiteral("color: %1;").arg(colour.value<QColor>().name())
                                             : QString());
    m_state->showContent();
}

} // namespace norvelle
