#include "support/async.h"
#include "support/right_to_left_line.h"
#include "support/screenshots.h"
#include "ui/button_row.h"
#include "ui/card.h"
#include "ui/card_header.h"
#include "ui/choice_box.h"
#include "ui/choice_row.h"
#include "ui/confirm_dialog.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/form_row.h"
#include "ui/lock_card.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/panes.h"
#include "ui/plain_label.h"
#include "ui/responsive_row.h"
#include "ui/room_shares.h"
#include "ui/snack_bar_host.h"
#include "ui/app_theme.h"
#include "ui/state_view.h"
#include "ui/table_height.h"
#include "util/bidi_text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace norvelle;

// Names and texts from outside (a name typed by a user, a notification's
// title) show as typed: markup in them is never interpreted.
TEST(KitTexts, OutsideTextShowsLiterally)
{
    const QString name = QStringLiteral("<b>x</b>");
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new Card(name));
    layout->addWidget(new LockCard(name, name, QStringLiteral("العودة للرئيسية")));
    layout->addWidget(new FormRow(name, new QLineEdit));
    auto* state = new StateView(new QWidget, name);
    state->showError(name);
    layout->addWidget(state);
    auto* row = new FormRow(QStringLiteral("الاسم"), new QLineEdit);
    row->setError(name);
    layout->addWidget(row);
    auto* dialog = new ConfirmDialog(&page, ConfirmOptions{name, name});
    SnackBarHost snack(&page);
    snack.showMessage(name, SnackBarHost::Kind::Error);

    int shown = 0;
    ASSERT_EQ(dialog->parent(), &page);
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (!label->text().contains(name))
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_EQ(shown, 10);
}

// The page margin and the side-by-side panels follow the page's width; a
// bound belongs to the upper band.
TEST(KitLayout, FollowsThePageWidth)
{
    PageFrame frame;
    auto* panels = new ResponsiveRow(700);
    panels->addWidget(new QWidget, 4);
    panels->addWidget(new QWidget, 6);
    frame.setTopBar(new QWidget);
    frame.setContent(panels);
    panels->measure(&frame);
    frame.show();
    const struct {
        int width;
        int padding;
        bool sideBySide;
    } cases[] = {{419, 12, false}, {420, 16, false}, {699, 16, false}, {700, 24, true}, {1280, 24, true}};
    for (const auto& c : cases) {
        frame.resize(c.width, 600);
        QTest::qWait(5);
        EXPECT_EQ(frame.padding(), c.padding) << c.width;
        EXPECT_EQ(panels->isSideBySide(), c.sideBySide) << c.width;
    }
}

// A dialog over a short or narrow window: the panel stays inside it, the
// content that does not fit scrolls between the title and the buttons, and
// the buttons, long as they are, are each wholly in view.
TEST(KitLayout, DialogFitsTheWindowItIsOpenedOver)
{
    QWidget page;
    page.show();
    ConfirmOptions options;
    options.title = QStringLiteral("استعادة نسخة احتياطية");
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("سطر طويل من محتوى النافذة رقم %1").arg(i);
    options.text = lines.join(QLatin1Char('\n'));
    options.confirmText = QStringLiteral("تأكيد البيانات المكتشفة وطباعة الفاتورة للزبون");
    options.cancelText = QStringLiteral("إلغاء العملية والعودة إلى الصفحة السابقة");
    auto* dialog = new ConfirmDialog(&page, options);
    dialog->open();

    for (const QSize window : {QSize(420, 600), QSize(1280, 800), QSize(800, 600)}) {
        SCOPED_TRACE(window.width());
        page.resize(window);
        ASSERT_TRUE(norvelle::testing::waitUntil([&] { return dialog->size() == window; }));
        QTest::qWait(20);
        const QRect inside = dialog->rect();
        EXPECT_TRUE(inside.contains(dialog->panel()->geometry())) << "the panel stays in the window";
        for (QPushButton* button : {dialog->cancelButton(), dialog->confirmButton()}) {
            const QRect area(button->mapTo(dialog, QPoint()), button->size());
            EXPECT_TRUE(inside.contains(area)) << button->text().toStdString();
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << "not squeezed";
        }
        EXPECT_GT(dialog->bodyScroll()->verticalScrollBar()->maximum(), 0) << "the hundred lines scroll";
        EXPECT_LE(dialog->bodyScroll()->widget()->width(), dialog->bodyScroll()->viewport()->width());
    }
    dialog->cancelButton()->click();

    // Content that fits the window is shown whole.
    options.text = lines.mid(0, 8).join(QLatin1Char('\n'));
    auto* fitting = new ConfirmDialog(&page, options);
    fitting->open();
    QTest::qWait(20);
    EXPECT_EQ(fitting->bodyScroll()->verticalScrollBar()->maximum(), 0);
    fitting->cancelButton()->click();
}

// Buttons share a row while it is wide enough for them, and stand one above
// the other across its width when it is not.
TEST(KitLayout, ButtonsStackWhenTheRowIsTooNarrow)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    auto* row = new ButtonRow;
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"));
    auto* confirm = new QPushButton(QStringLiteral("تأكيد البيانات المكتشفة وطباعة الفاتورة"));
    row->addButton(cancel);
    row->addButton(confirm);
    layout->addWidget(row);
    layout->addStretch(1);
    window.show();
    EXPECT_LE(row->minimumSizeHint().width(), confirm->sizeHint().width()) << "the row asks only for its widest button";
    for (const int width : {1000, 150, 1000}) {
        window.resize(width, 400);
        QTest::qWait(10);
        const bool stacked = width < 1000;
        EXPECT_EQ(row->isStacked(), stacked) << width;
        EXPECT_EQ(cancel->y() < confirm->y(), stacked) << "the first on top" << width;
        EXPECT_EQ(cancel->x() > confirm->x(), !stacked) << "side by side, the first at the start (right) side";
        if (stacked) {
            EXPECT_EQ(confirm->width(), row->width()) << "across the whole width";
        }
    }
}

// Text the system does not choose (a path, a name typed without spaces)
// wraps inside a word rather than widening its column, and every line of it
// is given room.
TEST(KitLayout, LongWordsWrapInsideTheirColumn)
{
    const QString path = QStringLiteral("/home/cashier/Documents/norvelle_backups/before_restore_2026-03-14T09-30-12-000.json");
    const struct {
        QString text;
        int lines;
    } cases[] = {
        {path, 3},
        {QStringLiteral("نسخة أمان من البيانات السابقة: ") + path, 4},
        {QStringLiteral("سطر أول\nسطر ثان"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* label = wrappedLabel(c.text);
        layout->addWidget(label);
        EXPECT_LE(column.minimumSizeHint().width(), 200) << "it never asks for a wider column";
        EXPECT_GE(label->heightForWidth(200), c.lines * label->fontMetrics().lineSpacing()) << "every line has room";
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

// A message naming a path, on a narrow window: the bar stays inside the
// window and the path breaks onto further lines instead of running past it.
TEST(KitLayout, AMessageWithAPathWrapsInsideANarrowWindow)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(420, 600);
    window.show();
    SnackBarHost snack(&window);
    const QString path = QStringLiteral("/home/cashier/Documents/norvelle_backups/before_restore_2026-03-14T09-30-12-000.json");
    snack.showMessage(QStringLiteral("تم تفريغ البيانات. نسخة أمان: ") + isolateLeftToRight(path), SnackBarHost::Kind::Success);
    norvelle::testing::renderAt(window, window.size(), QStringLiteral("snack-path"));
    EXPECT_TRUE(window.rect().contains(snack.geometry()));
    auto* label = snack.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->height(), 3 * label->fontMetrics().lineSpacing()) << "every line of the path has room";
}

// A drop-down narrower than its chosen entry shows the entry cut with an
// ellipsis, never in the middle of a word; given room, it shows it whole.
TEST(KitLayout, ADropDownGivesWayWithAnEllipsis)
{
    const QString entry = QStringLiteral("المحفظة الإلكترونية (Zain Cash / UWallet)");
    ChoiceBox box;
    box.addItems({QStringLiteral("البنك العربي"), entry});
    box.setCurrentIndex(1);
    EXPECT_LT(box.minimumSizeHint().width(), box.fontMetrics().horizontalAdvance(entry) / 2)
        << "it can be squeezed";
    box.resize(box.sizeHint());
    box.show();
    EXPECT_EQ(box.shownText(), entry) << "at its wish it shows the whole entry";
    box.resize(box.minimumSizeHint().width() + 40, box.height());
    EXPECT_TRUE(box.shownText().endsWith(QChar(0x2026))) << box.shownText().toStdString();
    // The toolkit joins the last letter to the ellipsis with an invisible joiner.
    EXPECT_TRUE(entry.startsWith(box.shownText().chopped(1).remove(QChar(0x200D)))) << box.shownText().toStdString();
}

// A path inside an Arabic sentence reads left to right, whole, once it is
// isolated; bare, the sentence's direction moves its first slash to its end.
TEST(KitTexts, AnIsolatedPathReadsLeftToRightInArabicText)
{
    const QString prefix = QStringLiteral("نسخة أمان: ");
    const QString path = QStringLiteral("/home/u/a.json");
    const auto slashAtLeftOfPath = [&](const QString& run) {
        const std::unique_ptr<QTextLayout> layout = norvelle::testing::rightToLeftLine(prefix + run);
        const QTextLine line = layout->lineAt(0);
        // The places between the slash and "home", inside "home" and inside
        // "json" lie left to right, the slash at the left of them all.
        const auto x = [&](QChar c, bool last = false) {
            return line.cursorToX(int(prefix.size() + (last ? run.lastIndexOf(c) : run.indexOf(c))));
        };
        return x(u'h') < x(u'm') && x(u'm') < x(u'n', true);
    };
    EXPECT_FALSE(slashAtLeftOfPath(path)) << "the fault the isolate prevents";
    EXPECT_TRUE(slashAtLeftOfPath(isolateLeftToRight(path)));
}

// A flow of widgets fills lines from the start side and wraps what does not
// fit; a widget wider than the line is given the line, and grows only as
// far as its minimum, so the row never forces its window wider.
TEST(KitLayout, FlowWrapsFromTheStartSide)
{
    QWidget row;
    row.setLayoutDirection(Qt::RightToLeft);
    auto* flow = new FlowLayout(&row, 10, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    QWidget* boxes[4];
    for (QWidget*& box : boxes) {
        box = new QWidget;
        box->setFixedSize(100, 40);
        flow->addWidget(box);
    }
    boxes[3]->setMinimumSize(50, 40);
    boxes[3]->setMaximumSize(400, 40);
    boxes[3]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* wide = new ElidedLabel(QString(60, u'x'));
    flow->addWidget(wide);

    row.resize(250, flow->heightForWidth(250));
    row.show();
    QTest::qWait(1);
    EXPECT_EQ(boxes[0]->geometry(), QRect(150, 0, 100, 40)) << "the first at the right";
    EXPECT_EQ(boxes[1]->geometry(), QRect(40, 0, 100, 40));
    EXPECT_EQ(boxes[2]->geometry(), QRect(150, 46, 100, 40)) << "wrapped to the next line";
    EXPECT_EQ(boxes[3]->geometry().top(), 46);
    EXPECT_EQ(wide->geometry().width(), 250) << "cut to the line";
    EXPECT_EQ(flow->heightForWidth(250), wide->geometry().bottom() + 1);
    EXPECT_EQ(flow->minimumSize().width(), 100) << "the widest minimum";
}

// On a narrow page a page's title and a card's title go onto further lines
// rather than being cut: the whole title shows and its row grows taller.
TEST(KitLayout, TitlesWrapRatherThanCut)
{
    const QString title = QStringLiteral("مخزن المواد الأولية - الشاملة");
    const QString cardText = QStringLiteral("الجرد الفعلي للمخزون");
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&page);
    auto* header = new PageHeader(title, IconGlyph::Back, QStringLiteral("العودة للرئيسية"));
    header->setPageWidth(200);
    layout->addWidget(header);
    auto* card = new Card;
    QLabel* cardTitle = addCardHeader(card, cardText, {new QPushButton(QStringLiteral("اعتماد الجرد"))});
    layout->addWidget(card);
    layout->addStretch(1);
    page.resize(200, 600);
    page.show();
    QTest::qWait(1);
    const std::pair<QLabel*, QString> titles[] = {{header->titleLabel(), title}, {cardTitle, cardText}};
    for (const auto& [label, text] : titles) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(label->text(), text) << "the whole title, not cut";
        EXPECT_LT(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "narrower than one line";
        EXPECT_GE(label->height(), 2 * label->fontMetrics().lineSpacing()) << "its lines have room";
    }
    EXPECT_EQ(page.width(), 200);
}

// A card's title breaks between its words, never inside one: where the
// title's longest word and the card's buttons do not fit on one line, the
// buttons go onto a line of their own under the title, at the far end. A
// wide card keeps them beside it.
TEST(KitLayout, CardTitlesBreakBetweenWords)
{
    const QString text = QStringLiteral("المخزون الحالي (نظري - بعد خصم المبيعات)");
    for (const int width : {260, 900}) {
        SCOPED_TRACE(width);
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&page);
        auto* card = new Card;
        auto* edit = new QPushButton(QStringLiteral("تعديل المخزون"));
        auto* move = new QPushButton(QStringLiteral("تحويل بين المخازن"));
        QLabel* title = addCardHeader(card, text, {edit, move});
        layout->addWidget(card);
        layout->addStretch(1);
        page.resize(width, 600);
        page.show();
        QTest::qWait(1);
        int longest = 0;
        for (const QString& word : text.split(u' '))
            longest = std::max(longest, title->fontMetrics().horizontalAdvance(word));
        EXPECT_GE(title->contentsRect().width(), longest) << "room for its longest word";
        EXPECT_EQ(page.width(), width);
        for (QPushButton* button : {edit, move})
            EXPECT_TRUE(card->rect().contains(QRect(button->mapTo(card, QPoint()), button->size())))
                << button->text().toStdString();
        const bool under = edit->mapTo(card, QPoint()).y() > title->mapTo(card, QPoint()).y() + title->height() - 1;
        EXPECT_EQ(under, width < 600) << "the buttons under the title only when there is no room beside it";
    }
}

// The parts of a page share its room by their stretch, a part that needs
// less leaving the rest to the others and none getting less than its least:
// a table of thousands of rows never squeezes a short part beside it to
// its least, as the toolkit's box layout does when it takes what is
// missing equally from every part.
TEST(KitLayout, PartsShareTheRoomByWhatTheyNeed)
{
    constexpr int kAny = RoomClaim::kAnyRoom;
    const struct {
        const char* what;
        int room;
        std::vector<RoomClaim> claims;
        std::vector<int> sizes;
    } cases[] = {
        {"room for all: each what it needs", 1000, {{50, 200, 4}, {100, 300, 6}}, {200, 300}},
        {"short of room: by stretch", 500, {{50, 900, 4}, {100, 1'000'000, 6}}, {200, 300}},
        {"a short part leaves the rest to a long list", 500, {{50, 120, 4}, {100, 1'000'000, 6}}, {120, 380}},
        {"a long list beside a short one", 500, {{100, 1'000'000, 1}, {50, 90, 1}}, {410, 90}},
        {"no part under its least", 300, {{50, 900, 4}, {200, 1'000'000, 6}}, {100, 200}},
        {"the room short of every least", 100, {{80, 900, 1}, {70, 900, 1}}, {80, 70}},
        {"no stretch: what it needs first", 400, {{40, 60, 0}, {100, kAny, 1}}, {60, 340}},
        {"no stretch: as far as the others' least leaves", 170, {{40, 120, 0}, {100, kAny, 1}}, {70, 100}},
        {"side by side: the ratio, at least the least", 700, {{300, kAny, 4}, {70, kAny, 6}}, {300, 400}},
        {"three lists, one short", 900, {{90, 1'000'000, 1}, {90, 150, 1}, {90, 1'000'000, 1}}, {375, 150, 375}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shareRoom(c.room, c.claims), c.sizes) << c.what;
}

// Where the room cannot hold the parts together (a form kept whole over a
// list at its least), they show one at a time under the choice of their
// names, the chosen one taking the room; a part asked for comes forward,
// and with room enough again they show together.
TEST(KitLayout, PartsShowOneAtATimeWhereTheRoomIsShort)
{
    Panes panes(Panes::kNeverSideBySide, {QStringLiteral("النموذج"), QStringLiteral("القائمة")});
    auto* form = new QWidget;
    form->setFixedHeight(300);
    auto* list = new RowsTallTable<QTableWidget>(50, 1);
    panes.addScrollingPart(form);
    panes.addPart(list);
    panes.keepWhole(form);
    panes.show();
    const struct {
        int height;
        bool oneAtATime;
    } cases[] = {{600, false}, {350, true}, {600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        panes.resize(400, c.height);
        ASSERT_TRUE(norvelle::testing::waitUntil([&] { return panes.isOneAtATime() == c.oneAtATime; }));
        EXPECT_EQ(panes.partChoice()->isVisible(), c.oneAtATime);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(list->isVisible(), !c.oneAtATime);
        if (!c.oneAtATime)
            continue;
        panes.showPartOf(list);
        EXPECT_TRUE(list->isVisible());
        EXPECT_FALSE(form->isVisible());
        EXPECT_GE(list->height(), c.height - panes.partChoice()->height() - ThemeSize::cardSpacing)
            << "the chosen part takes the room";
        panes.partChoice()->button(0)->click();
        EXPECT_TRUE(form->isVisible());
    }
}
