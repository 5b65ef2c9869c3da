#pragma once

#include "services/pos/currency_book.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norvelle {

class MessageLine;

// The texts of one other-currency line, as typed.
struct CurrencyRowText {
    QString code;
    QString name;
    QString symbol;
    QString rate;
};

// The book the texts describe, or the first reason they do not describe one
// (Arabic, for the user). The base keeps its code; rates read "7,5" as 7.5.
std::variant<CurrencyBook, QString> buildCurrencyBook(const QString& baseCode, const QString& baseName,
                                                      const QString& baseSymbol,
                                                      const std::vector<CurrencyRowText>& rows);

// A rate as the editor first shows it: a whole number without decimals
// (7000), any other value in its shortest form (0.25).
QString formatRate(double rate);

// Where the settings edit the currency book: the base currency's name and
// symbol (its code stays), and the other sale currencies with their rates.
// After every change it checks the whole book and hands the host the book,
// or nothing while the texts do not make one, showing why in red. It stores
// nothing itself.
//
// Fields and buttons carry object names for automation: "currency_base_name",
// "currency_base_symbol", "currency_add", and per line "currency_code_N",
// "currency_name_N", "currency_symbol_N", "currency_rate_N", "currency_remove_N"
// with N the line's index from 0.
class CurrencyEditor : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<CurrencyBook>& book)>;

    // onChanged hears of the initial book before the constructor returns.
    CurrencyEditor(const CurrencyBook& initialBook, OnChanged onChanged, QWidget* parent = nullptr);

    // The reason shown in red, empty while the book is valid.
    QString errorText() const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }

    void addRow();
    void removeRow(int index);

private:
    struct Row {
        QWidget* line;
        QGridLayout* grid;
        QLineEdit* code;
        QLineEdit* name;
        QLineEdit* symbol;
        QLineEdit* rate;
        QToolButton* remove;
    };

    Row& appendRow(const std::optional<AppCurrency>& currency);
    void arrange(Row& row, bool oneLine);
    void renameRows();
    void emitBook();

    QString m_baseCode;
    OnChanged m_onChanged;
    QLineEdit* m_baseName;
    QLineEdit* m_baseSymbol;
    QVBoxLayout* m_rowsLayout;
    std::vector<Row> m_rows;
    QPushButton* m_add;
    MessageLine* m_error;
    bool m_oneLine = false; // two fields a line until there is room for five
};

} // namespace norvelle
