/*
 * Reads the host name from Qt's system information, unchanged.
 */
#include "platform/host_info.h"

#include <QSysInfo>

namespace norvelle {

QString SystemHostInfo::hostName() const
{
    return QSysInfo::machineHostName();
}

} // namespace norvelle
