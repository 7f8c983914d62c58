/*
 * Supplies the base of the staff-card readers, whose run() and startDevice() do nothing until
 * overridden, and picks the concrete reader from a locally stored setting.
 */
#include "devices/StaffDevice.h"

#include "common/SettingKeys.h"
#include "common/Sqlite.h"
#include "devices/RawHidDevice.h"
#include "devices/SerialPort.h"

StaffDevice::StaffDevice(QObject *parent)
    : QThread(parent)
{
}

StaffDevice::~StaffDevice() = default;

void StaffDevice::run()
{
}

void StaffDevice::startDevice()
{
}

StaffDevice *StaffDevice::initDevice()
{
    // Stands when the store cannot be opened, which selects the serial reader.
    QString type = QStringLiteral("0");
    Sqlite store;
    if (store.open()) {
        type = store.query(orv::keys::kStaffDeviceType).trimmed();
        store.close();
    }
    if (orv::keys::isWedgeReader(type))
        return new RawHidDevice(nullptr);
    return new SerialPort(nullptr);
}
