#include "ui/card.h"
#include "ui/confirm_dialog.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/form_row.h"
#include "ui/lock_card.h"
#include "ui/page_frame.h"
#include "ui/responsive_row.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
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
