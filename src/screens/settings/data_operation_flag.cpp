/*
 * Holds one flag for the whole process, created on first use. trySet and clear emit changed only
 * when the value really flips, so each listener sees each transition exactly once.
 */
#include "screens/settings/data_operation_flag.h"

namespace norvelle {

DataOperationFlag& DataOperationFlag::instance()
{
    static DataOperationFlag flag;
    return flag;
}

bool DataOperationFlag::trySet()
{
    if (m_set)
        return false;
    m_set = true;
    Q_EMIT changed(true);
    return true;
}

void DataOperationFlag::clear()
{
    if (!m_set)
        return;
    m_set = false;
    Q_EMIT changed(false);
}

} // namespace norvelle
