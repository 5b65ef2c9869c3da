/*
 * Holds the Documents and temporary folders, either given by the caller or taken from the
 * operating system by system().
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace norvelle {

AppPaths::AppPaths(QString documentsDir, QString tempDir)
    : m_documentsDir(std::move(documentsDir)), m_tempDir(std::move(tempDir))
{
}

AppPaths AppPaths::system()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Only Documents is checked; QDir::tempPath() is used as returned.
    if (documents.isEmpty())
        throw std::runtime_error("The system names no Documents folder");
    return AppPaths(documents, QDir::tempPath());
}

} // namespace norvelle
