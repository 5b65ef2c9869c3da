#include "app/main_window.h"

#include <QLabel>

namespace norvelle {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("نظام الكاشير المتكامل (Norvelle)"));
    setLayoutDirection(Qt::RightToLeft);
    auto* label = new QLabel(QStringLiteral("نظام الكاشير المتكامل"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1280, 800);
}

} // namespace norvelle
