/*
 * Holds what both platforms share: each startDevice() calls readSettings() before chooseTarget(),
 * so the core is configured from the local store by the time it picks a keyboard.
 */
#include "devices/RawHidDevice.h"

#include "common/SettingKeys.h"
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
    const QString vidPid = store.query(orv::keys::kStaffDeviceVidPid).trimmed();
    const bool block = orv::keys::isBlockInputOn(store.query(orv::keys::kStaffDeviceBlockInput).trimmed());
    const bool decimal = orv::keys::isSet(store.query(orv::keys::kStaffDeviceRfid8).trimmed());
    store.close();
    m_core.configure(vidPid, block, decimal);
    return true;
}
