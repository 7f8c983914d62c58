#include "devices/RawHidDevice.h"

#include "common/Sqlite.h"

bool RawHidDevice::isBinded() const
{
    return m_core.isBound();
}

bool RawHidDevice::readSettings()
{
    Sqlite store;
    if (!store.open())
        return false;
    const QString vidPid = store.query(QStringLiteral("staff_device_vidpid")).trimmed();
    const bool block = store.query(QStringLiteral("staff_device_block_input")).trimmed()
                       != QLatin1String("0");
    const bool decimal = store.query(QStringLiteral("staff_device_rfid8")).trimmed()
                         == QLatin1String("1");
    store.close();
    m_core.configure(vidPid, block, decimal);
    return true;
}
