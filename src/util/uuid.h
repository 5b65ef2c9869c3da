#pragma once

#include <QString>
#include <QUuid>
#include <functional>

namespace norvelle {

// Makes ids for new rows; services take one so tests can fix the ids.
using UuidGenerator = std::function<QString()>;

// A new version 4 UUID as text without braces.
inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace norvelle
