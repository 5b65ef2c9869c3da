#include "app/main_window.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvelle"));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    for (const char* face : {"Tajawal-Regular", "Tajawal-Medium", "Tajawal-Bold"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(face)));
    QApplication::setFont(QFont(QStringLiteral("Tajawal"), 11));

    norvelle::MainWindow window;
    window.show();
    return app.exec();
}
