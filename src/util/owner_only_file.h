#pragma once

#include <QByteArray>
#include <QString>

namespace norvelle {

// Writes the bytes to the path as one step: readers see the old file or the
// whole new one, never a part. The file is readable and writable by its owner
// only (backups hold staff password hashes) and is flushed to the disk before
// this returns. Replaces a file of the same name. Throws std::runtime_error
// with the system's reason when anything fails; the old file then stays.
void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

} // namespace norvelle
