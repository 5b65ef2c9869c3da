#include "documents/receipt_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace norvelle {

QString loadReceiptFont(const QString& path)
{
    // The toolkit keeps every registered font for the life of the process, so
    // registering a file again at every print (as short-lived printer services
    // would) only piles up copies.
    static QMutex mutex;
    static QHash<QString, QString> familiesByPath;
    const QMutexLocker lock(&mutex);
    if (const auto known = familiesByPath.constFind(path); known != familiesByPath.cend())
        return *known;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReceiptFontError(QStringLiteral("Cannot read the font %1: %2").arg(path, file.errorString()).toStdString());
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw ReceiptFontError(QStringLiteral("The file %1 is not a usable font").arg(path).toStdString());
    familiesByPath.insert(path, families.first());
    return families.first();
}

} // namespace norvelle
