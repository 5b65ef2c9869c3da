#pragma once

#include <QDate>
#include <QString>

#include <ostream>

// Readable texts and days in failure messages: GoogleTest otherwise prints
// a QString or a QDate as its bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDate& day, std::ostream* out)
{
    *out << (day.isValid() ? day.toString(Qt::ISODate).toStdString() : std::string("(no day)"));
}
