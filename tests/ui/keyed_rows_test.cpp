#include "ui/keyed_rows.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace norvelle;

namespace {

// A list of buttons between two others in a shown window, as a cart's lines
// stand between its header and its pay area.
class KeyedRowsTest : public ::testing::Test {
protected:
    KeyedRowsTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        boxLayout->addStretch(1);
        window.show();
    }

    // Shows the keys, each row a button reading its key and its value.
    void show(const QStringList& keys, const QString& value)
    {
        rows.show(
            keys, [](int) { return new QPushButton; },
            [&](QWidget* row, int index) { static_cast<QPushButton*>(row)->setText(keys[index] + u'=' + value); });
    }

    QStringList texts() const
    {
        QStringList shown;
        for (QPushButton* row : rows.rowsAs<QPushButton>())
            shown << row->text();
        return shown;
    }

    // The tab stops from `before` on, as Tab meets them, up to `after`.
    QStringList tabStops() const
    {
        QStringList stops;
        for (QWidget* widget = before->nextInFocusChain(); widget != after; widget = widget->nextInFocusChain())
            if (widget->focusPolicy() & Qt::TabFocus)
                stops << static_cast<QPushButton*>(widget)->text();
        return stops;
    }

    QWidget window;
    QPushButton* before = new QPushButton(QStringLiteral("before"));
    QWidget* box = new QWidget;
    QVBoxLayout* boxLayout = new QVBoxLayout(box);
    QPushButton* after = new QPushButton(QStringLiteral("after"));
    KeyedRows rows{boxLayout};
};

// A key shown again keeps its row, which shows the new value; rows follow
// their keys' order in the layout and on Tab, new keys get new rows put in
// place however late they are made, and a key gone takes its row away.
TEST_F(KeyedRowsTest, RowsStayWithTheirKeysInTheKeysOrder)
{
    show({u"a"_qs, u"b"_qs}, u"1"_qs);
    const QPointer<QWidget> a = rows.row(0);
    const QPointer<QWidget> b = rows.row(1);

    show({u"c"_qs, u"b"_qs, u"a"_qs}, u"2"_qs);
    EXPECT_EQ(texts(), (QStringList{u"c=2"_qs, u"b=2"_qs, u"a=2"_qs}));
    EXPECT_EQ(rows.row(1), b);
    EXPECT_EQ(rows.row(2), a);
    for (int i = 0; i < rows.count(); ++i)
        EXPECT_EQ(boxLayout->indexOf(rows.row(i)), i);
    EXPECT_EQ(tabStops(), (QStringList{u"c=2"_qs, u"b=2"_qs, u"a=2"_qs}));

    show({u"a"_qs}, u"3"_qs);
    EXPECT_TRUE(b->isHidden()); // a reader is told it went before it dies
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(rows.row(0), a);
    EXPECT_EQ(texts(), QStringList{u"a=3"_qs});
    EXPECT_EQ(tabStops(), QStringList{u"a=3"_qs});
}

} // namespace
