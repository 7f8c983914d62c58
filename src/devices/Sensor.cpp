#include "devices/Sensor.h"

Sensor::Sensor(QObject *parent)
    : QObject(parent)
{
}

Sensor::~Sensor() = default;

bool Sensor::initDll()
{
    return false;
}

void Sensor::openDevice(QString com)
{
    Q_UNUSED(com)
}

void Sensor::closeDevice()
{
}

int Sensor::zero()
{
    return 0;
}

int Sensor::tare()
{
    return 0;
}
