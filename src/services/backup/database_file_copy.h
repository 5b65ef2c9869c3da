#pragma once

#include <QString>
#include <QTemporaryDir>

namespace norvelle {

// The first bytes of the file say it is an SQLite database. A file shorter
// than the header is never one; the file's name plays no part.
bool isSqliteFile(const QString& path);

// A private copy of a database file somebody picked, to be read without ever
// opening or changing the picked file. The copy (with the picked file's "-wal"
// beside it, which holds its latest writes) sits in a new owner-only folder in
// the temporary folder; the folder goes with this object.
//
// Before the copy is handed out it is opened once defensively — no triggers,
// no views, no untrusted functions in the schema, writes to the schema
// refused — and refused (std::runtime_error) when it is no database, comes
// from a newer version than `currentVersion`, or holds views or triggers,
// which no file of this system has and whose SQL would run on reading.
class DatabaseFileCopy {
public:
    DatabaseFileCopy(const QString& pickedFile, const QString& tempDir, int currentVersion);

    QString databasePath() const { return m_folder.filePath(QStringLiteral("source.db")); }

private:
    QTemporaryDir m_folder;
};

} // namespace norvelle
