#pragma once

// Where the letters of a text stand once laid out as an Arabic label lays
// it out: on one right-to-left line, in the application's font.

#include <QApplication>
#include <QTextLayout>

#include <memory>

namespace norvelle::testing {

inline std::unique_ptr<QTextLayout> rightToLeftLine(const QString& text)
{
    auto layout = std::make_unique<QTextLayout>(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine().setLineWidth(2000);
    layout->endLayout();
    return layout;
}

} // namespace norvelle::testing
