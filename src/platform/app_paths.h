#pragma once

#include <QString>

namespace norvelle {

// The folders the system works in: the user's Documents folder (the database
// file, the backups) and the temporary folder (import work folders). Tests
// construct it with folders of their own.
class AppPaths {
public:
    AppPaths(QString documentsDir, QString tempDir);

    // The operating system's folders. Throws std::runtime_error when the
    // system names no Documents folder.
    static AppPaths system();

    QString documentsDir() const { return m_documentsDir; }
    QString tempDir() const { return m_tempDir; }

private:
    QString m_documentsDir;
    QString m_tempDir;
};

} // namespace norvelle
