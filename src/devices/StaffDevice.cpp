#include "devices/StaffDevice.h"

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
    return new StaffDevice(nullptr);
}
