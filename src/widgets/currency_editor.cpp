/*
 * Lets the settings edit a currency book as text and turns that text back into a book after every
 * keystroke. The constructor builds the base currency's name and symbol fields, then one grid line
 * per other currency through appendRow, which wires the line's four edits and its delete button to
 * emitBook. emitBook gathers every line's texts, passes them to buildCurrencyBook and hands the
 * host either the book or nothing, showing the first problem in the message line. A width watch
 * switches every line between a one-row and a two-row grid, and renameRows renumbers the object
 * names after each line is added or removed.
 */
#include "widgets/currency_editor.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_button.h"
#include "ui/labeled_field.h"
#include "ui/message_line.h"
#include "ui/width_watch.h"
#include "util/decimal_parse.h"
#include "util/real_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

// From this width a currency line holds its five controls side by side.
constexpr int kRowOneLineFrom = 640;

// A blank name or symbol falls back to the code, so "  " with code "EUR" gives "EUR".
QString orCode(const QString& text, const QString& code)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? code : trimmed;
}

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty(ThemeProperty::role, ThemeRole::strongText);
    label->setWordWrap(true);
    return label;
}

LabeledField* field(const QString& label, const QString& objectName, const QString& text)
{
    auto* row = new LabeledField(label);
    row->edit()->setObjectName(objectName);
    row->edit()->setText(text);
    return row;
}

} // namespace

// Checks run in order: the base name, then for each line its code, the code's uniqueness and its
// rate. Only the first failure is returned. Example: codes "usd" and " USD " fail on the second
// line with the duplicate message, since both become "USD".
std::variant<CurrencyBook, QString> buildCurrencyBook(const QString& baseCode, const QString& baseName,
                                                      const QString& baseSymbol,
                                                      const std::vector<CurrencyRowText>& rows)
{
    const QString name = baseName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("اسم العملة الرئيسية مطلوب");
    // Seeding the set with the base code makes a line that reuses it a duplicate. The base code is
    // matched as given, while line codes are trimmed and upper-cased first.
    QSet<QString> seen{baseCode};
    std::vector<AppCurrency> others;
    for (const CurrencyRowText& row : rows) {
        const QString code = row.code.trimmed().toUpper();
        if (code.isEmpty())
            return QStringLiteral("رمز العملة مطلوب (مثل USD)");
        if (seen.contains(code))
            return QStringLiteral("رمز العملة مكرر: ") + code;
        seen.insert(code);
        // Example: "7,5" becomes "7.5" and reads as 7.5, while "0", "-2" or text that does not
        // parse is rejected with the rate message.
        QString rateText = row.rate.trimmed();
        rateText.replace(u',', u'.');
        const std::optional<double> rate = parseDecimal(rateText);
        if (!rate || !std::isfinite(*rate) || *rate <= 0.0)
            return QStringLiteral("سعر صرف ") + code + QStringLiteral(" يجب أن يكون رقماً أكبر من صفر");
        others.push_back(AppCurrency{code, orCode(row.name, code), orCode(row.symbol, code), *rate});
    }
    // The base always has rate 1.0, since every other rate counts units of it.
    return CurrencyBook(AppCurrency{baseCode, name, orCode(baseSymbol, baseCode), 1.0}, std::move(others));
}

QString formatRate(double rate)
{
    // Below 2^53 every whole double is exact as a 64-bit integer.
    if (std::isfinite(rate) && std::trunc(rate) == rate && std::fabs(rate) < 9007199254740992.0)
        return QString::number(static_cast<qint64>(rate));
    // Fractions, non-finite values and magnitudes from 2^53 up, such as 0.25, take the general
    // form.
    return formatReal(rate);
}

CurrencyEditor::CurrencyEditor(const CurrencyBook& initialBook, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), m_baseCode(initialBook.base().code), m_onChanged(std::move(onChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    layout->addWidget(heading(QStringLiteral("العملة المحلية/الرئيسية (") + m_baseCode +
                              QStringLiteral(") - كل التقارير والمقارنات تُحسب بها")));
    auto* baseLine = new QHBoxLayout;
    auto* baseName = field(QStringLiteral("اسم العملة الرئيسية"), QStringLiteral("currency_base_name"),
                           initialBook.base().name);
    auto* baseSymbol = field(QStringLiteral("الرمز"), QStringLiteral("currency_base_symbol"), initialBook.base().symbol);
    m_baseName = baseName->edit();
    m_baseSymbol = baseSymbol->edit();
    baseLine->addWidget(baseName, 3);
    baseLine->addWidget(baseSymbol, 1);
    layout->addLayout(baseLine);

    layout->addWidget(heading(QStringLiteral(
        "عملات البيع الأخرى (سعر الصرف = كم وحدة رئيسية تساوي وحدة واحدة من العملة)")));
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(ThemeSize::cardSpacing);
    layout->addLayout(m_rowsLayout);

    m_add = new QPushButton(QStringLiteral("+  إضافة عملة"));
    m_add->setObjectName(QStringLiteral("currency_add"));
    m_add->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    layout->addWidget(m_add, 0, Qt::AlignLeading);

    m_error = new MessageLine; // may quote a typed code
    layout->addWidget(m_error);

    // Lines for the initial currencies are built before the width watch is set up. They start in
    // the two-row arrangement that m_oneLine's false value gives, until a width of 640 or more is
    // reported.
    for (const AppCurrency& currency : initialBook.others())
        appendRow(currency);

    // These connections come after the fields got their initial text, so filling the fields calls
    // nothing. The host's one call for the initial book is the emitBook at the end.
    connect(m_baseName, &QLineEdit::textChanged, this, &CurrencyEditor::emitBook);
    connect(m_baseSymbol, &QLineEdit::textChanged, this, &CurrencyEditor::emitBook);
    connect(m_add, &QPushButton::clicked, this, &CurrencyEditor::addRow);
    watchWidth(this, this, [this](int width) {
        const bool oneLine = width >= kRowOneLineFrom;
        // Only crossing the 640 threshold re-lays the lines; resizes that stay on the same side do
        // nothing.
        if (oneLine == m_oneLine)
            return;
        m_oneLine = oneLine;
        for (Row& row : m_rows)
            arrange(row, oneLine);
    });
    // The host hears of the initial book before the constructor returns. If the initial texts
    // already fail a check, it hears nothing instead.
    emitBook();
}

QString CurrencyEditor::errorText() const
{
    return m_error->message();
}

void CurrencyEditor::addRow()
{
    // The new line is empty, so the book fails on its missing code. The host gets nothing until a
    // code and a valid rate are typed.
    Row& row = appendRow(std::nullopt);
    row.code->setFocus();
    emitBook();
}

void CurrencyEditor::removeRow(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    // The line is copied, not referenced, because erase moves the later lines down in m_rows.
    const Row row = m_rows[static_cast<std::size_t>(index)];
    m_rows.erase(m_rows.begin() + index);
    // The line goes at once; its fields are deleted once the event that
    // pressed its button has been handled.
    for (QObject* part : std::initializer_list<QObject*>{row.code, row.name, row.symbol, row.rate, row.remove})
        part->setObjectName(QString()); // its names pass to the lines after it
    m_rowsLayout->removeWidget(row.line);
    row.line->hide();
    row.line->deleteLater();
    renameRows();
    emitBook();
}

// The returned reference points into m_rows and holds only until the next line is appended or
// removed.
CurrencyEditor::Row& CurrencyEditor::appendRow(const std::optional<AppCurrency>& currency)
{
    auto* line = new QWidget;
    auto* grid = new QGridLayout(line);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ThemeSize::cardSpacing);
    // Fields are created without object names; renameRows gives them their index-based names once
    // the line is in m_rows.
    auto* code = field(QStringLiteral("الرمز"), {}, currency ? currency->code : QString());
    code->edit()->setPlaceholderText(QStringLiteral("USD"));
    code->edit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    auto* name = field(QStringLiteral("الاسم"), {}, currency ? currency->name : QString());
    auto* symbol = field(QStringLiteral("الرمز المختصر"), {}, currency ? currency->symbol : QString());
    auto* rate = field(QStringLiteral("سعر الصرف (") + m_baseCode + u')', {},
                       currency ? formatRate(currency->rate) : QString());
    rate->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QToolButton* remove = makeIconButton(IconGlyph::Close, QStringLiteral("حذف العملة"));
    remove->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error)));

    m_rows.push_back(Row{line, grid, code->edit(), name->edit(), symbol->edit(), rate->edit(), remove});
    Row& row = m_rows.back();
    for (QLineEdit* edit : {row.code, row.name, row.symbol, row.rate})
        connect(edit, &QLineEdit::textChanged, this, &CurrencyEditor::emitBook);
    // The handler finds its line by widget rather than by a captured index, because removals shift
    // the indexes of later lines.
    connect(remove, &QToolButton::clicked, this, [this, line] {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].line == line)
                return removeRow(static_cast<int>(i));
    });
    arrange(row, m_oneLine);
    m_rowsLayout->addWidget(line);
    renameRows();
    return row;
}

void CurrencyEditor::arrange(Row& row, bool oneLine)
{
    // The grid places the widget holding each edit, plus the delete button.
    QWidget* parts[] = {row.code->parentWidget(), row.name->parentWidget(), row.symbol->parentWidget(),
                        row.rate->parentWidget(), row.remove};
    for (QWidget* part : parts)
        row.grid->removeWidget(part);
    // All five stretches are reset first so a stretch from the other arrangement does not linger,
    // such as column 2's stretch of 2 after switching from one row to two.
    for (int column = 0; column < 5; ++column)
        row.grid->setColumnStretch(column, 0);
    if (oneLine) {
        // The name gets the widest share, 3 of 9, and the delete button gets none.
        const int stretch[] = {2, 3, 2, 2, 0};
        for (int column = 0; column < 5; ++column) {
            row.grid->addWidget(parts[column], 0, column, Qt::AlignBottom);
            row.grid->setColumnStretch(column, stretch[column]);
        }
    } else {
        // Two fields a line; the delete button ends the second.
        row.grid->addWidget(parts[0], 0, 0);
        row.grid->addWidget(parts[1], 0, 1);
        row.grid->addWidget(parts[2], 1, 0);
        row.grid->addWidget(parts[3], 1, 1);
        // Column 2 gets no stretch, so the button keeps its own width while the two field columns
        // share the rest equally.
        row.grid->addWidget(parts[4], 1, 2, Qt::AlignBottom);
        row.grid->setColumnStretch(0, 1);
        row.grid->setColumnStretch(1, 1);
    }
}

void CurrencyEditor::renameRows()
{
    // Indexes follow m_rows order, which matches the layout's order because lines are only
    // appended at its end or removed.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QString n = QString::number(i);
        m_rows[i].code->setObjectName(QStringLiteral("currency_code_") + n);
        m_rows[i].name->setObjectName(QStringLiteral("currency_name_") + n);
        m_rows[i].symbol->setObjectName(QStringLiteral("currency_symbol_") + n);
        m_rows[i].rate->setObjectName(QStringLiteral("currency_rate_") + n);
        m_rows[i].remove->setObjectName(QStringLiteral("currency_remove_") + n);
    }
}

void CurrencyEditor::emitBook()
{
    std::vector<CurrencyRowText> rows;
    rows.reserve(m_rows.size());
    for (const Row& row : m_rows)
        rows.push_back({row.code->text(), row.name->text(), row.symbol->text(), row.rate->text()});
    auto result = buildCurrencyBook(m_baseCode, m_baseName->text(), m_baseSymbol->text(), rows);
    // On failure the host hears nothing rather than a partial book. The message still updates even
    // when no host callback was given.
    if (auto* error = std::get_if<QString>(&result)) {
        m_error->setMessage(*error);
        if (m_onChanged)
            m_onChanged(std::nullopt);
        return;
    }
    m_error->setMessage({});
    if (m_onChanged)
        m_onChanged(std::get<CurrencyBook>(result));
}

} // namespace norvelle
