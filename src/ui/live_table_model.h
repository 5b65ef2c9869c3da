#pragma once

#include "database/query/live_query.h"
#include "providers/provider_scope.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace norvelle {

// The colours a cell's text may take, by what it means.
enum class TextTone { Normal, Muted, Success, Error, Info, Warning };

// What a live table shows and its state, apart from the type of its rows.
class LiveTableModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    // Loading: no rows yet. Error: the last run failed (its message in error()).
    // Ready: the rows are those of the last run, possibly none.
    enum class State { Loading, Error, Ready };

    using QAbstractTableModel::QAbstractTableModel;

    State state() const { return m_state; }
    QString error() const { return m_error; }

    // The colour of a text in the tone; none for Normal (the view's own).
    static QVariant toneColour(TextTone tone);

    // Shows every cell again: its text reads something besides its row (a
    // name looked up in another list) and that changed.
    void textsChanged()
    {
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

Q_SIGNALS:
    // The state, the error or the rows changed.
    void stateChanged();

protected:
    void setState(State state, const QString& error = {});
    static QFont columnFont(bool bold, bool monospace);

private:
    State m_state = State::Loading;
    QString m_error;
};

// One column of a live table: its title, the text of a row in it and how
// that text looks. Cell texts are plain text.
template <typename Row>
struct TableColumn {
    QString title;
    std::function<QString(const Row&)> text;
    std::function<TextTone(const Row&)> tone; // Normal when empty
    Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignLeading;
    bool bold = false;
    bool monospace = false; // codes that are read character by character (barcodes)
};

// A table model over the rows of a live query (the live lists of the
// provider graph). It holds a copy of the last rows the query gave, so a
// view never reads rows that change under it, and keeps the query alive for
// as long as it shows it.
template <typename Row>
class LiveTableModel final : public LiveTableModelBase {
public:
    using List = std::shared_ptr<db::LiveQuery<std::vector<Row>>>;

    explicit LiveTableModel(std::vector<TableColumn<Row>> columns, QObject* parent = nullptr)
        : LiveTableModelBase(parent), m_columns(std::move(columns))
    {
    }

    // Shows the list's rows from now on, following its changes. No list
    // (no tenant, say) means no rows and nothing to wait for.
    void setList(List list)
    {
        if (list == m_list && m_list)
            return;
        if (m_list)
            QObject::disconnect(m_list.get(), nullptr, this, nullptr);
        m_list = std::move(list);
        if (m_list) {
            QObject::connect(m_list.get(), &db::LiveQueryBase::updated, this, [this] { refresh(); });
            QObject::connect(m_list.get(), &db::LiveQueryBase::failed, this, [this] { refresh(); });
        }
        refresh();
    }

    // Shows the provider's list and takes the new one whenever the provider
    // gives another (a new tenant, a rebuilt database).
    void follow(ProviderScope& scope, Provider<List>& provider)
    {
        setList(provider.read());
        QObject::connect(&scope, &ProviderScope::cellChanged, this, [this, &provider](const CellBase* cell) {
            // Read once the change has settled, not inside its announcement.
            if (cell == &provider)
                QTimer::singleShot(0, this, [this, &provider] { setList(provider.read()); });
        });
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const Row& rowAt(int row) const { return m_rows.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || size_t(index.row()) >= m_rows.size() || size_t(index.column()) >= m_columns.size())
            return {};
        const Row& row = m_rows[size_t(index.row())];
        const TableColumn<Row>& column = m_columns[size_t(index.column())];
        switch (role) {
        case Qt::DisplayRole:
            return column.text ? column.text(row) : QString();
        case Qt::ForegroundRole:
            return toneColour(column.tone ? column.tone(row) : TextTone::Normal);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment);
        case Qt::FontRole:
            if (column.bold || column.monospace)
                return columnFont(column.bold, column.monospace);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && size_t(section) < m_columns.size())
            return m_columns[size_t(section)].title;
        return {};
    }

private:
    void refresh()
    {
        beginResetModel();
        if (!m_list) {
            m_rows.clear();
        } else if (m_list->value()) {
            m_rows = *m_list->value();
        } else {
            m_rows.clear();
        }
        endResetModel();
        if (!m_list)
            setState(State::Ready);
        else if (!m_list->lastError().isEmpty())
            setState(State::Error, m_list->lastError());
        else if (m_list->value())
            setState(State::Ready);
        else
            setState(State::Loading);
    }

    std::vector<TableColumn<Row>> m_columns;
    List m_list;
    std::vector<Row> m_rows;
};

} // namespace norvelle
