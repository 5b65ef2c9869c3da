#pragma once

#include "database/query/live_query.h"
#include "providers/provider_scope.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTimer>

#include <algorithm>
#include <concepts>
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
        // Nothing of the new list is shown yet.
        m_shownList = nullptr;
        m_shownResults = 0;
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
        const quint64 results = m_list ? m_list->results() : 0;
        // A failed run leaves the rows it had; a list that read only its
        // changed rows says how they changed, and only those are taken.
        const bool current = m_list && m_list.get() == m_shownList && results == m_shownResults;
        if (!current && !(state() == State::Ready && takeEdits())) {
            std::vector<Row> next;
            if (m_list && m_list->value())
                next = *m_list->value();
            // Rows that stay keep their place in the view, and with it what a
            // reader sits on there (a row's buttons): only the rows that came,
            // went or changed are taken away or put in.
            bool inPlace = false;
            if constexpr (std::equality_comparable<Row>)
                inPlace = state() == State::Ready && showInPlace(next);
            if (!inPlace) {
                beginResetModel();
                m_rows = std::move(next);
                endResetModel();
            }
        }
        m_shownList = m_list.get();
        m_shownResults = results;
        if (!m_list)
            setState(State::Ready);
        else if (!m_list->lastError().isEmpty())
            setState(State::Error, m_list->lastError());
        else if (m_list->value())
            setState(State::Ready);
        else
            setState(State::Loading);
    }

    // Takes the list's latest result as the edits that made it from the
    // one shown. False, with nothing done, when the list read all its rows
    // afresh, when a result came between, or when the edits are many.
    bool takeEdits()
    {
        if (!m_list)
            return false;
        const auto& edits = m_list->lastEdits();
        if (m_list.get() != m_shownList || m_list->results() != m_shownResults + 1 || !edits || !m_list->value() ||
            edits->size() > kMostDiffering)
            return false;
        const std::vector<Row>& rows = *m_list->value();
        for (const db::RowEdit& edit : *edits) {
            if (edit.removed > 0) {
                beginRemoveRows({}, edit.at, edit.at + edit.removed - 1);
                m_rows.erase(m_rows.begin() + edit.at, m_rows.begin() + edit.at + edit.removed);
                endRemoveRows();
            }
            if (edit.inserted > 0) {
                beginInsertRows({}, edit.at, edit.at + edit.inserted - 1);
                m_rows.insert(m_rows.begin() + edit.at, rows.begin() + edit.at, rows.begin() + edit.at + edit.inserted);
                endInsertRows();
            }
        }
        return true;
    }

    // Turns the rows into the next ones by taking away the rows of the old
    // ones not among them and putting in the new ones, keeping those in
    // both in their order (a changed row counts as one gone and one come).
    // False, with nothing done, when more than a few rows differ: the rows
    // are shown afresh then.
    bool showInPlace(const std::vector<Row>& next)
    {
        const size_t before = m_rows.size();
        size_t head = 0;
        while (head < before && head < next.size() && m_rows[head] == next[head])
            ++head;
        size_t tail = 0;
        while (tail < before - head && tail < next.size() - head
               && m_rows[before - 1 - tail] == next[next.size() - 1 - tail])
            ++tail;
        const size_t gone = before - head - tail;
        const size_t come = next.size() - head - tail;
        if (gone == 0 && come == 0)
            return true;
        if (gone > kMostDiffering || come > kMostDiffering)
            return false;
        // The longest run of rows kept in order between the two middles.
        std::vector<std::vector<size_t>> common(gone + 1, std::vector<size_t>(come + 1, 0));
        for (size_t a = gone; a-- > 0;)
            for (size_t b = come; b-- > 0;)
                common[a][b] = m_rows[head + a] == next[head + b] ? common[a + 1][b + 1] + 1
                                                                   : std::max(common[a + 1][b], common[a][b + 1]);
        std::vector<bool> oldKept(gone, false);
        std::vector<bool> newKept(come, false);
        for (size_t a = 0, b = 0; a < gone && b < come;) {
            if (m_rows[head + a] == next[head + b]) {
                oldKept[a++] = newKept[b++] = true;
            } else if (common[a + 1][b] >= common[a][b + 1]) {
                ++a;
            } else {
                ++b;
            }
        }
        // Away from the bottom up, so that the places above stay; then in
        // from the top down, each where it stands among the next rows.
        for (size_t a = gone; a-- > 0;) {
            if (oldKept[a])
                continue;
            size_t first = a;
            while (first > 0 && !oldKept[first - 1])
                --first;
            beginRemoveRows({}, int(head + first), int(head + a));
            m_rows.erase(m_rows.begin() + qsizetype(head + first), m_rows.begin() + qsizetype(head + a + 1));
            endRemoveRows();
            a = first;
        }
        for (size_t b = 0; b < come; ++b) {
            if (newKept[b])
                continue;
            size_t last = b;
            while (last + 1 < come && !newKept[last + 1])
                ++last;
            beginInsertRows({}, int(head + b), int(head + last));
            m_rows.insert(m_rows.begin() + qsizetype(head + b), next.begin() + qsizetype(head + b),
                          next.begin() + qsizetype(head + last + 1));
            endInsertRows();
            b = last;
        }
        return true;
    }

    // Past this many rows that came, went or changed, the rows are shown afresh.
    static constexpr size_t kMostDiffering = 64;

    std::vector<TableColumn<Row>> m_columns;
    List m_list;
    std::vector<Row> m_rows;
    // The list whose result the rows are, and how many results it had then.
    const void* m_shownList = nullptr;
    quint64 m_shownResults = 0;
};

} // namespace norvelle
