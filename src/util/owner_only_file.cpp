#include "util/owner_only_file.h"

#include <QSaveFile>

#include <stdexcept>

namespace norvelle {

void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    const auto fail = [&path](const QString& why) {
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, why).toStdString());
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // Narrowed on the temporary file before any byte is in it, so no reader
    // ever finds the content under wider permissions.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    // commit() flushes and syncs the temporary file before renaming it.
    if (!file.commit())
        fail(file.errorString());
}

} // namespace norvelle
