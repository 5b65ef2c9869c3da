#include "database/app_database.h"
#include "support/async.h"
#include "support/drawn_texts.h"
#include "support/in_sight.h"
#include "ui/eliding_header.h"
#include "ui/live_list_view.h"
#include "ui/live_table_model.h"
#include "ui/row_actions.h"
#include "ui/scroll_into_view.h"
#include "ui/state_view.h"
#include "ui/vertical_scroll.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::waitUntil;

namespace {

const QDateTime kT0 = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
using Products = LiveTableModel<LocalProduct>;

std::vector<TableColumn<LocalProduct>> productColumns()
{
    return {
        {QStringLiteral("اسم المنتج"), [](const LocalProduct& p) { return p.name; }, {}, Qt::AlignVCenter, true},
        {QStringLiteral("السعر"), [](const LocalProduct& p) { return QString::number(p.price, 'f', 2); },
         [](const LocalProduct& p) { return p.price < 0 ? TextTone::Error : TextTone::Normal; }},
    };
}

class LiveTable : public ::testing::Test {
protected:
    LiveTable() : db(dir.filePath(QStringLiteral("t.db"))) {}

    void addProduct(const QString& id, const QString& name, double price)
    {
        await(db.insert(LocalProductsCompanion::insert(id, name, price, kT0)));
    }

    // That many products named alike, in one transaction: "p000", "p001"…
    // (as many digits as the last one needs), priced by their number.
    void addProducts(int count)
    {
        const int digits = int(QString::number(count - 1).size());
        await(db.transaction([count, digits](db::Session& s) {
            for (int i = 0; i < count; ++i)
                s.insert(LocalProductsCompanion::insert(u"p%1"_qs.arg(i, digits, 10, QLatin1Char('0')), u"شاي"_qs, i, kT0));
        }));
    }

    Products::List watchProducts()
    {
        auto& p = db.localProducts();
        return db::watch(db, db::select(p).where(p.isDeleted.equals(false)).orderBy({p.id.asc()}));
    }

    QTemporaryDir dir;
    AppDatabase db;
};

} // namespace

// The table follows its query: loading, then the rows, then each change,
// and a list taken away (no tenant) leaves it empty rather than loading.
TEST_F(LiveTable, FollowsTheQueryThroughItsStates)
{
    Products model(productColumns());
    LiveListView view(&model, QStringLiteral("لا توجد منتجات مسجلة حالياً"));
    EXPECT_EQ(model.state(), Products::State::Loading) << "no list yet";

    model.setList(watchProducts());
    EXPECT_EQ(view.stateView()->state(), StateView::State::Loading);
    ASSERT_TRUE(waitUntil([&] { return model.state() == Products::State::Ready; }));
    EXPECT_EQ(view.stateView()->state(), StateView::State::Empty);
    EXPECT_EQ(view.stateView()->message(), QStringLiteral("لا توجد منتجات مسجلة حالياً"));

    addProduct(u"a"_qs, u"شاي"_qs, 5);
    addProduct(u"b"_qs, u"قهوة"_qs, -2);
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 2; }));
    EXPECT_EQ(view.stateView()->state(), StateView::State::Content);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("السعر"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("شاي"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("-2.00"));
    EXPECT_EQ(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0xF87171));
    EXPECT_TRUE(model.index(0, 0).data(Qt::FontRole).value<QFont>().bold());

    LocalProductsCompanion deletion;
    deletion.isDeleted = true;
    await(db.update(db.localProducts().id.equals(u"a"_qs), deletion));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }));
    EXPECT_EQ(model.rowAt(0).id, u"b"_qs);

    model.setList(nullptr);
    EXPECT_EQ(model.state(), Products::State::Ready);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(view.stateView()->state(), StateView::State::Empty);
}

TEST_F(LiveTable, ShowsTheQuerysError)
{
    Products model(productColumns());
    LiveListView view(&model, QStringLiteral("لا توجد منتجات"));
    model.setList(std::make_shared<db::LiveQuery<std::vector<LocalProduct>>>(
        db, QSet<QString>{u"local_products"_qs},
        [](db::Session&) -> std::vector<LocalProduct> { throw std::runtime_error("disk I/O error"); }));
    ASSERT_TRUE(waitUntil([&] { return model.state() == Products::State::Error; }));
    EXPECT_EQ(view.stateView()->state(), StateView::State::Error);
    EXPECT_EQ(view.stateView()->message(), QStringLiteral("خطأ: disk I/O error"));
}

// A long list makes the widgets of its cells only for the rows that come on
// screen, so it shows at once whatever its length; the rest come as the page
// scrolls to them, or when asked for.
TEST_F(LiveTable, MakesCellWidgetsOnlyForTheRowsOnScreen)
{
    constexpr int kRows = 300;
    addProducts(kRows);
    Products model(productColumns());
    auto* view = new LiveListView(&model, QString());
    int made = 0;
    view->setCellWidgets(1, [&made](int) {
        ++made;
        return new QWidget;
    });
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == kRows; }));

    QScrollArea page;
    page.setWidget(view);
    page.setWidgetResizable(true);
    page.resize(400, 300);
    page.show();
    const auto placed = [&](int row) { return view->table()->indexWidget(model.index(row, 1)) != nullptr; };
    ASSERT_TRUE(waitUntil([&] { return placed(0); }));
    EXPECT_LT(made, kRows / 4) << "only the first screenful and a few more";
    EXPECT_FALSE(placed(kRows - 1));

    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil([&] { return placed(kRows - 1); }));
    EXPECT_NE(view->cellWidget(kRows / 2, 1), nullptr) << "made when asked for";
    EXPECT_EQ(view->cellWidget(kRows / 2, 0), nullptr) << "a column without widgets";
    EXPECT_EQ(view->table()->rowHeight(0), view->table()->rowHeight(kRows - 1));
}

// A change of the list keeps the rows that stay where a reader sits: their
// cell widgets live on, while a changed row's are made anew from its new
// values, a row that came gets its own, and the rows are never shown afresh.
// A list that differs in many rows is shown afresh.
TEST_F(LiveTable, RowsThatStayKeepTheirWidgets)
{
    for (const char* id : {"b", "d", "f", "h"})
        addProduct(QString::fromLatin1(id), u"منتج "_qs + QLatin1String(id), 5);
    Products model(productColumns());
    LiveListView view(&model, QString());
    view.setCellWidgets(1, [&model](int row) {
        auto* cell = new QWidget;
        cell->setObjectName(model.rowAt(row).name + QString::number(model.rowAt(row).price));
        return cell;
    });
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 4; }));
    const auto cells = [&] {
        std::map<QString, QPointer<QWidget>> byName;
        for (int row = 0; row < model.rowCount(); ++row)
            byName[model.rowAt(row).id] = view.cellWidget(row, 1);
        return byName;
    };
    auto before = cells();
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });

    LocalProductsCompanion repriced;
    repriced.price = 7.0;
    await(db.update(db.localProducts().id.equals(u"d"_qs), repriced));
    addProduct(u"a"_qs, u"منتج a"_qs, 5);
    LocalProductsCompanion deletion;
    deletion.isDeleted = true;
    await(db.update(db.localProducts().id.equals(u"h"_qs), deletion));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 4 && model.rowAt(0).id == u"a"_qs; }));
    ASSERT_TRUE(waitUntil([&] { return model.rowAt(2).price == 7.0; }));
    const auto after = cells();
    EXPECT_EQ(resets, 0);
    for (const char* kept : {"b", "f"}) {
        EXPECT_TRUE(before.at(QString::fromLatin1(kept))) << kept;
        EXPECT_EQ(after.at(QString::fromLatin1(kept)), before.at(QString::fromLatin1(kept))) << kept << " kept its widget";
    }
    EXPECT_EQ(after.at(u"d"_qs)->objectName(), u"منتج d7"_qs) << "the changed row's widget made from its new values";
    EXPECT_EQ(after.at(u"a"_qs)->objectName(), u"منتج a5"_qs);
    // Let go once the reader was told (a later turn of the event loop).
    EXPECT_TRUE(waitUntil([&] { return !before.at(u"h"_qs); })) << "the row that went took its widget with it";

    await(db.transaction([](db::Session& s) {
        for (int i = 0; i < 100; ++i)
            s.insert(LocalProductsCompanion::insert(u"c%1"_qs.arg(i, 3, 10, QLatin1Char('0')), u"شاي"_qs, i, kT0));
    }));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 104; }));
    EXPECT_EQ(resets, 1) << "a hundred new rows are shown afresh";
    EXPECT_EQ(view.cellWidget(103, 1)->objectName(), u"منتج f5"_qs);
}

// A list that reads only its changed rows again says how its rows changed,
// and the table takes just those: a row edited, one put in and one deleted
// among hundreds come as two rows put in and two taken away.
TEST_F(LiveTable, AListThatReadsOnlyItsChangedRowsIsFollowedRowByRow)
{
    constexpr int kRows = 300;
    addProducts(kRows);
    Products model(productColumns());
    auto& p = db.localProducts();
    Products::List list = db::watch(db, db::select(p).where(p.isDeleted.equals(false)));
    model.setList(list);
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == kRows; }));
    int resets = 0;
    int inserted = 0;
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });

    LocalProductsCompanion renamed;
    renamed.name = u"قهوة"_qs;
    await(db.update(p.id.equals(u"p100"_qs), renamed));
    addProduct(u"x"_qs, u"عصير"_qs, 3);
    await(db.deleteWhere(p, p.id.equals(u"p200"_qs)));
    ASSERT_TRUE(waitUntil([&] { return removed == 2 && inserted == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.rows(), *list->value());
    EXPECT_EQ(model.rowAt(100).name, u"قهوة"_qs);
    EXPECT_EQ(model.rowAt(kRows - 1).id, u"x"_qs);
}

// On a narrow page the name gives way, cut with an ellipsis, but only down
// to a readable width; the table then scrolls sideways, its scroll bar under
// the rows rather than over them. That holds for a table that was loading
// when the page took its width (the rows came later, into a table never
// shown yet) as for one narrowed after it showed.
TEST_F(LiveTable, NamesGiveWayOnlyToAReadableWidthThenTheTableScrollsSideways)
{
    Products model({
        {QStringLiteral("اسم المنتج"), [](const LocalProduct& p) { return p.name; }, {}, Qt::AlignVCenter, true},
        {QStringLiteral("السعر"), [](const LocalProduct& p) { return QString::number(p.price, 'f', 2); }},
        {QStringLiteral("الباركود"), [](const LocalProduct& p) { return p.barcode.value_or(QString()); }},
        {QString(), {}},
    });
    auto* view = new LiveListView(&model, QString());
    view->setYieldingColumns({0});
    view->setCellWidgets(3, [](int) {
        auto* buttons = new QWidget;
        buttons->setFixedSize(90, 30);
        return buttons;
    });
    QScrollArea page;
    page.setWidget(view);
    page.setWidgetResizable(true);
    page.resize(320, 400);
    page.show();
    for (const QString& id : {u"a"_qs, u"b"_qs}) {
        auto product = LocalProductsCompanion::insert(id, u"عصير برتقال طازج بالجزر والزنجبيل"_qs, 12.5, kT0);
        product.barcode = u"6281234567890123"_qs;
        await(db.insert(product));
    }
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 2; }));

    QTableView* table = view->table();
    const int readable = table->fontMetrics().averageCharWidth() * 12;
    const int natural = table->fontMetrics().horizontalAdvance(model.rowAt(0).name);
    const auto narrowAsItShould = [&] {
        const int name = table->columnWidth(0);
        return name >= readable && name < natural &&
               table->horizontalHeader()->length() > table->viewport()->width() &&
               table->viewport()->height() >= table->verticalHeader()->length();
    };
    EXPECT_TRUE(waitUntil(narrowAsItShould)) << "name " << table->columnWidth(0) << " of " << natural
                                             << ", readable from " << readable << "; rows "
                                             << table->verticalHeader()->length() << " in "
                                             << table->viewport()->height();

    page.resize(1000, 400);
    EXPECT_TRUE(waitUntil([&] { return table->columnWidth(0) >= natural; })) << "room for the whole name";
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
    page.resize(320, 400);
    EXPECT_TRUE(waitUntil(narrowAsItShould)) << "name " << table->columnWidth(0) << ", readable from " << readable;
}

// Every column that gives way keeps its title whole: a code or an address
// is cut no narrower than its column's title, and what does not fit then
// scrolls sideways, as the name alone does, rather than every title being
// cut to its first letter.
TEST_F(LiveTable, ColumnsThatGiveWayKeepTheirTitlesWhole)
{
    Products model({
        {QStringLiteral("اسم المنتج"), [](const LocalProduct& p) { return p.name; }, {}, Qt::AlignVCenter, true},
        {QStringLiteral("السعر"), [](const LocalProduct& p) { return QString::number(p.price, 'f', 2); }},
        {QStringLiteral("الباركود المسجل"), [](const LocalProduct& p) { return p.barcode.value_or(QString()); }},
        {QStringLiteral("الفئة"), [](const LocalProduct& p) { return p.categoryId.value_or(QString()); }},
        {QString(), {}},
    });
    auto* view = new LiveListView(&model, QString());
    view->setYieldingColumns({0, 2, 3});
    view->setCellWidgets(4, [](int) {
        auto* buttons = new QWidget;
        buttons->setFixedSize(90, 30);
        return buttons;
    });
    QScrollArea page;
    page.setWidget(view);
    page.setWidgetResizable(true);
    page.resize(360, 400);
    page.show();
    auto product = LocalProductsCompanion::insert(u"a"_qs, u"عصير برتقال طازج بالجزر والزنجبيل"_qs, 12.5, kT0);
    const QString code = u"6281234567890123"_qs;
    product.barcode = code;
    product.categoryId = u"مشروبات باردة وعصائر طبيعية"_qs;
    await(db.insert(product));
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }));

    QTableView* table = view->table();
    const auto* header = dynamic_cast<const ElidingHeader*>(table->horizontalHeader());
    ASSERT_NE(header, nullptr);
    // Each title as the header draws it, whole or cut.
    const auto shown = [&](int column) { return header->shownTitle(column); };
    const auto titlesWhole = [&] {
        for (int column = 0; column < 4; ++column)
            if (shown(column) != model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
                return false;
        return header->length() > table->viewport()->width();
    };
    EXPECT_TRUE(waitUntil(titlesWhole)) << "the code's title shows as " << shown(2).toStdString() << ", the group's as "
                                        << shown(3).toStdString();
    EXPECT_LT(table->columnWidth(2), table->fontMetrics().horizontalAdvance(code))
        << "the code still gives way";
}

// In a right-to-left table a column too narrow for its codes, amounts or
// days shows each one's end, the end that tells it from the next, read
// left to right after the ellipsis ("…01234"); the toolkit showed its
// start with the ellipsis on the far side ("…629000"). A column of Arabic
// names is cut as the toolkit cuts it.
TEST_F(LiveTable, CodesCutInANarrowColumnKeepTheirEnd)
{
    const QString name = u"عصير برتقال طازج بالجزر والزنجبيل"_qs;
    const QStringList codes{u"6290000001234"_qs, QChar(0x2066) + u"-1,234,567.50"_qs + QChar(0x2069),
                            u"2026-12-16 09:05"_qs};
    for (int row = 0; row < codes.size(); ++row) {
        auto product = LocalProductsCompanion::insert(u"p%1"_qs.arg(row), name, 5, kT0);
        product.barcode = codes[row];
        await(db.insert(product));
    }
    Products model({
        {QStringLiteral("اسم المنتج"), [](const LocalProduct& p) { return p.name; }},
        {QStringLiteral("الباركود"), [](const LocalProduct& p) { return p.barcode.value_or(QString()); }, {},
         Qt::AlignVCenter | Qt::AlignLeading, false, true},
        {QString(), {}},
    });
    LiveListView view(&model, QString());
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(600, 300);
    view.show();
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == codes.size(); }));

    QTableView* table = view.table();
    QHeaderView* header = table->horizontalHeader();
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const QFontMetrics codeFont(model.index(0, 1).data(Qt::FontRole).value<QFont>());
    for (int column : {0, 1})
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->resizeSection(0, table->fontMetrics().horizontalAdvance(name) / 2);
    header->resizeSection(1, codeFont.horizontalAdvance(u"…01234"_qs) + margins + 2);
    QCoreApplication::processEvents();

    // What a cell shows, its direction controls left out (they draw nothing).
    const auto shown = [&](const std::vector<norvelle::testing::DrawnText>& drawn, int row, int column) {
        return norvelle::testing::shownWithin(drawn, table->visualRect(model.index(row, column)))
            .remove(QChar(0x2066))
            .remove(QChar(0x2069));
    };
    const std::vector<norvelle::testing::DrawnText> drawn = norvelle::testing::drawnTexts(table->viewport());
    for (int row = 0; row < codes.size(); ++row) {
        QString code = codes[row];
        code.remove(QChar(0x2066)).remove(QChar(0x2069));
        const QString cut = shown(drawn, row, 1);
        EXPECT_TRUE(cut.startsWith(u'…') && cut.size() > 4 && code.endsWith(cut.mid(1)))
            << code.toStdString() << " shows as " << cut.toStdString();
    }

    // The same names, drawn by the toolkit's own cells.
    table->setItemDelegate(new QStyledItemDelegate(table));
    const std::vector<norvelle::testing::DrawnText> own = norvelle::testing::drawnTexts(table->viewport());
    EXPECT_NE(shown(own, 0, 1), shown(drawn, 0, 1)) << "the toolkit's own cells cut codes as these do";
    for (int row = 0; row < codes.size(); ++row)
        EXPECT_EQ(shown(drawn, row, 0), shown(own, row, 0)) << "the name of row " << row;
}

// Every column is as wide as its widest text, in whichever row it stands: a
// long name or a big price far down a list of thousands reads whole. The
// toolkit measured the rows in view and a hundred more.
TEST_F(LiveTable, ColumnsFitTheWidestTextOfEveryRow)
{
    constexpr int kRows = 3000;
    constexpr int kLongName = 2500;
    constexpr int kBigPrice = 1800;
    await(db.transaction([](db::Session& s) {
        for (int i = 0; i < kRows; ++i)
            s.insert(LocalProductsCompanion::insert(u"p%1"_qs.arg(i, 4, 10, QLatin1Char('0')),
                                                    i == kLongName ? u"عصير برتقال طازج بالجزر والزنجبيل"_qs
                                                                   : u"شاي"_qs,
                                                    i == kBigPrice ? 1234567.5 : i % 10, kT0));
    }));
    Products model({
        {QStringLiteral("الاسم"), [](const LocalProduct& p) { return p.name; }, {}, Qt::AlignVCenter, true},
        {QStringLiteral("السعر"), [](const LocalProduct& p) { return QString::number(p.price, 'f', 2); }},
        {QString(), {}},
    });
    LiveListView view(&model, QString());
    view.resize(900, 400);
    view.show();
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == kRows; }));

    QTableView* table = view.table();
    const auto whole = [&](int row, int column) {
        return table->columnWidth(column) >=
               static_cast<QAbstractItemView*>(table)->sizeHintForIndex(model.index(row, column)).width();
    };
    EXPECT_TRUE(waitUntil([&] { return whole(kLongName, 0) && whole(kBigPrice, 1); }))
        << "the name column is " << table->columnWidth(0) << " wide, the price column " << table->columnWidth(1);
}

// A row that comes, goes or changes is measured alone against the widest
// texts the table keeps, not every row again, and the columns still fit
// the widest text of every row: after the widest row is edited shorter or
// taken away, after a wider one comes, and after all the widest ones go.
TEST_F(LiveTable, ARowThatChangesIsMeasuredAloneAndTheColumnsStillFitEveryRow)
{
    constexpr int kRows = 2000;
    constexpr int kWide = 1000; // rows kWide.. hold names ever shorter
    constexpr int kWideRows = 20;
    const auto wideName = [](int i) { return u"عصير"_qs + QString(u" برتقال"_qs).repeated(kWideRows - i); };
    const auto idOf = [](int i) { return u"p%1"_qs.arg(i, 4, 10, QLatin1Char('0')); };
    await(db.transaction([&](db::Session& s) {
        for (int i = 0; i < kRows; ++i) {
            const bool wide = i >= kWide && i < kWide + kWideRows;
            s.insert(LocalProductsCompanion::insert(idOf(i), wide ? wideName(i - kWide)
                                                           : i == 500 ? u"قهوة تركية محوجة"_qs
                                                                      : u"شاي"_qs,
                                                    i, kT0));
        }
    }));
    int reads = 0;
    Products model({
        {QStringLiteral("الاسم"),
         [&reads](const LocalProduct& p) {
             ++reads;
             return p.name;
         },
         {}, Qt::AlignVCenter, true},
        {QStringLiteral("السعر"), [](const LocalProduct& p) { return QString::number(p.price, 'f', 2); }},
        {QString(), {}},
    });
    LiveListView view(&model, QString());
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == kRows; }));
    QCoreApplication::processEvents();

    QTableView* table = view.table();
    // What the name column asks for: its title, or its widest text.
    const auto fitting = [&] {
        int width = table->horizontalHeader()->sectionSizeHint(0);
        for (int row = 0; row < model.rowCount(); ++row)
            width = std::max(width, static_cast<QAbstractItemView*>(table)->sizeHintForIndex(model.index(row, 0)).width());
        return width;
    };
    ASSERT_EQ(table->columnWidth(0), fitting());
    const auto rename = [&](const QString& id, const QString& name) {
        LocalProductsCompanion renamed;
        renamed.name = name;
        await(db.update(db.localProducts().id.equals(id), renamed));
    };
    const auto remove = [&](const QString& from, const QString& to) {
        await(db.deleteWhere(db.localProducts(), db.localProducts().id.isBetween(from, to)));
    };
    const struct {
        const char* what;
        std::function<void()> change;
        int rows;
        bool measuredAlone;
    } steps[] = {
        {"the widest row edited shorter", [&] { rename(idOf(kWide), u"شاي"_qs); }, kRows, true},
        {"the widest row taken away", [&] { remove(idOf(kWide + 1), idOf(kWide + 1)); }, kRows - 1, true},
        {"a wider row put in",
         [&] { await(db.insert(LocalProductsCompanion::insert(u"p9999"_qs, wideName(-5), 1, kT0))); }, kRows, true},
        {"a row edited wider", [&] { rename(idOf(7), wideName(-9)); }, kRows, true},
        {"the wider rows taken away", [&] { remove(u"p9999"_qs, u"p9999"_qs); rename(idOf(7), u"شاي"_qs); },
         kRows - 1, true},
        // Every row the column kept is gone: the rest are measured again.
        {"all the wide rows taken away", [&] { remove(idOf(kWide), idOf(kWide + kWideRows - 1)); },
         kRows - kWideRows, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = table->columnWidth(0);
        reads = 0;
        step.change();
        ASSERT_TRUE(waitUntil([&] { return model.rowCount() == step.rows && table->columnWidth(0) != before; }))
            << "the name column stayed " << before << " wide";
        QCoreApplication::processEvents();
        if (step.measuredAlone)
            EXPECT_LT(reads, 50) << "texts read to fit the columns after one row changed";
        EXPECT_EQ(table->columnWidth(0), fitting());
    }
    EXPECT_EQ(table->columnWidth(0),
              static_cast<QAbstractItemView*>(table)->sizeHintForIndex(model.index(500, 0)).width());
}

// Tab meets the buttons of the rows in view and goes on past the table: a
// list of thousands of rows is a few stops, not thousands. The arrows go
// from a row's button to the same button of the row below or above, and
// Page Down a screenful further, the table scrolling to it, so that every
// row is reached by keys.
TEST_F(LiveTable, TabMeetsTheRowsInViewAndTheArrowsReachTheRest)
{
    constexpr int kRows = 2000;
    addProducts(kRows);
    keepFocusInView();
    Products model({{QStringLiteral("الاسم"), [](const LocalProduct& p) { return p.name; }}, {QString(), {}}});
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("قبل"));
    auto* view = new LiveListView(&model, QString());
    auto* after = new QPushButton(QStringLiteral("بعد"));
    column->addWidget(before);
    column->addWidget(view, 1);
    column->addWidget(after);
    view->setCellWidgets(1, [](int) { return makeEditDeleteButtons([] {}, [] {}); });
    window.resize(500, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == kRows && view->table()->indexWidget(model.index(0, 1)); }));
    QCoreApplication::processEvents();

    // The row whose buttons hold the focus, or -1.
    const auto focusedRow = [&] {
        for (int row = 0; row < kRows; ++row) {
            const QWidget* cell = view->table()->indexWidget(model.index(row, 1));
            if (cell && cell->isAncestorOf(QApplication::focusWidget()))
                return row;
        }
        return -1;
    };
    const auto press = [](int key) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCoreApplication::processEvents();
    };

    before->setFocus(Qt::TabFocusReason);
    int stops = 0;
    while (QApplication::focusWidget() != after && stops <= 200) {
        press(Qt::Key_Tab);
        ++stops;
        QWidget* focused = QApplication::focusWidget();
        if (focused != after) {
            ASSERT_TRUE(norvelle::testing::shownWhole(focused)) << "stop " << stops << " is out of view";
        }
    }
    const int rowsInView = view->table()->viewport()->height() / view->table()->rowHeight(0) + 1;
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_LE(stops, 2 * rowsInView + 1) << "Tab met the buttons of rows out of view";

    QWidget* edit = view->cellWidget(0, 1)->findChildren<QToolButton*>().value(0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), 1) << "Down goes to the next row";
    EXPECT_EQ(view->cellWidget(1, 1)->findChildren<QToolButton*>().value(0), QApplication::focusWidget())
        << "to the same button of it";
    press(Qt::Key_PageDown);
    press(Qt::Key_PageDown);
    const int far = focusedRow();
    EXPECT_GT(far, rowsInView) << "Page Down goes a screenful further";
    EXPECT_TRUE(waitUntil([&] { return norvelle::testing::shownWhole(QApplication::focusWidget()); }))
        << "the table scrolled to row " << far;
    press(Qt::Key_Up);
    EXPECT_EQ(focusedRow(), far - 1);

    // Home and End go to the first row and the last, to the same button
    // (the second here), and the table's current row goes with the keys:
    // the table would otherwise take them from a row of its own.
    const struct {
        Qt::KeyboardModifiers held;
        Qt::Key key;
        int row;
    } ends[] = {
        {Qt::NoModifier, Qt::Key_End, kRows - 1},
        {Qt::NoModifier, Qt::Key_Home, 0},
        {Qt::ControlModifier, Qt::Key_End, kRows - 1},
        {Qt::ControlModifier, Qt::Key_Home, 0},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(QKeySequence(end.held | end.key).toString().toStdString());
        QWidget* second = view->cellWidget(27, 1)->findChildren<QToolButton*>().value(1);
        second->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->table()->currentIndex().row(), 27);
        QTest::keyClick(QApplication::focusWidget(), end.key, end.held);
        QCoreApplication::processEvents();
        EXPECT_EQ(focusedRow(), end.row);
        EXPECT_EQ(view->cellWidget(end.row, 1)->findChildren<QToolButton*>().value(1), QApplication::focusWidget());
        EXPECT_EQ(view->table()->currentIndex().row(), end.row);
        EXPECT_TRUE(waitUntil([&] { return norvelle::testing::shownWhole(QApplication::focusWidget()); }));
    }
}

// A table scrolls within itself only where nothing around it scrolls: in a
// page that fits the room it takes the room left and scrolls its rows,
// the page still, however short the room, and it is never taller than the
// room; in a page that scrolls as a whole it stands whole and only the
// page scrolls. A scroll bar never stands inside another.
TEST_F(LiveTable, ScrollsWithinItselfOnlyWhereNothingAroundItScrolls)
{
    constexpr int kRows = 300;
    addProducts(kRows);
    Products model(productColumns());
    model.setList(watchProducts());
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == kRows; }));
    const struct {
        const char* what;
        bool fits; // the page fits the room rather than scrolling as a whole
        int height;
        bool tableScrolls;
    } cases[] = {
        {"a page that fits the room", true, 400, true},
        {"the room less than the page's least", true, 60, true},
        {"the room enough again", true, 400, true},
        {"a page that scrolls as a whole", false, 400, false},
    };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("عنوان")));
    auto* view = new LiveListView(&model, QString());
    column->addWidget(view, 1);
    VerticalScroll page(content);
    page.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        page.setFitsRoom(c.fits);
        page.resize(400, c.height);
        QTableView* table = view->table();
        const auto settled = [&] {
            const bool tableScrolls = table->verticalScrollBar()->maximum() > 0;
            const bool pageScrolls = page.verticalScrollBar()->maximum() > 0;
            return tableScrolls == c.tableScrolls && pageScrolls == !c.tableScrolls;
        };
        EXPECT_TRUE(waitUntil(settled)) << "the table scrolls " << table->verticalScrollBar()->maximum()
                                        << ", the page " << page.verticalScrollBar()->maximum();
        if (c.fits) {
            EXPECT_LE(table->height(), c.height);
        }
    }
}
