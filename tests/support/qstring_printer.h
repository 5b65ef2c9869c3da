#pragma once

#include <QString>

#include <ostream>

// Readable texts in failure messages: GoogleTest otherwise prints a QString
// as its bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
