#include "widgets/wrapped_text.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace norvelle;

// A token without spaces in a scrolling column narrower than itself: it
// breaks inside the word, takes the column's width and no more, grows to show
// every line, and what is selected and copied is the text as it was given.
TEST(WrappedText, BreaksAWordWiderThanItsColumnAndShowsItWhole)
{
    const QString token = u"5212d341e5e02babc1d4f1e1d5ec7752"_qs;
    QScrollArea scroll;
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new WrappedText;
    text->setText(token);
    layout->addWidget(text);
    layout->addStretch(1);
    scroll.setWidget(column);
    const int oneLine = text->heightForWidth(10'000);
    const int narrow = text->fontMetrics().horizontalAdvance(token) / 3;
    EXPECT_LT(text->minimumSizeHint().width(), narrow) << "the word does not set the column's width";

    scroll.resize(narrow, 300);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    QTest::qWait(20);
    EXPECT_LE(text->width(), narrow);
    EXPECT_GE(text->height(), 3 * (oneLine - 1)) << "every line shown, nothing scrolled away";
    EXPECT_EQ(text->heightForWidth(narrow), text->height());
    text->selectAll();
    EXPECT_EQ(text->textCursor().selectedText(), token);
    EXPECT_EQ(text->accessibleName(), token);
}
