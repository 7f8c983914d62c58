#include "devices/HandCardDevice.h"

HandCardDevice::HandCardDevice(QObject *parent)
    : QThread(parent)
{
}

HandCardDevice::~HandCardDevice() = default;

void HandCardDevice::run()
{
}

void HandCardDevice::startDevice(int)
{
}

void HandCardDevice::stopDevice()
{
}

bool HandCardDevice::getInitStatus()
{
    return true;
}

HandCardDevice *HandCardDevice::initDevice(QString lockType)
{
    Q_UNUSED(lockType)
    return nullptr;
}
