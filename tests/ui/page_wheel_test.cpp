#include "ui/page_wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace norvelle;

// The wheel over a drop-down, a date field or a number box on a long page
// scrolls the page and leaves the field's value alone, whether or not the
// field has the focus.
TEST(PageWheel, ScrollsThePageOverFieldsThatWouldChange)
{
    keepWheelForPages();
    keepWheelForPages(); // once is enough: a second call adds nothing

    QScrollArea page;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("ج")});
    combo->setCurrentIndex(1);
    auto* date = new QDateEdit(QDate(2025, 6, 15));
    date->setCalendarPopup(true);
    auto* number = new QSpinBox;
    number->setValue(5);
    for (QWidget* field : std::initializer_list<QWidget*>{combo, date, number})
        layout->addWidget(field);
    layout->addSpacing(3000);
    page.setWidget(column);
    page.setWidgetResizable(true);
    page.resize(400, 300);
    page.show();
    QApplication::setActiveWindow(&page);

    QScrollBar* bar = page.verticalScrollBar();
    for (bool focused : {false, true}) {
        for (QWidget* field : std::initializer_list<QWidget*>{combo, date, number}) {
            SCOPED_TRACE(std::string(field->metaObject()->className()) + (focused ? " focused" : ""));
            if (focused)
                field->setFocus(Qt::TabFocusReason);
            bar->setValue(0);
            const QPointF at = QRectF(field->rect()).center();
            QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &wheel);
            EXPECT_GT(bar->value(), 0) << "the page scrolled";
        }
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(date->date(), QDate(2025, 6, 15));
        EXPECT_EQ(number->value(), 5);
    }
}
