/*
 * Copies each scale reading signalled by GlobalConfig into the properties a dialog shows, and
 * passes zero() and trae() on to MainClass; their effect shows up here only through a later
 * reading.
 */
#include "modules/module2/SensorVm.h"

#include "app/MainClass.h"
#include "net/GlobalConfig.h"

SensorVm::SensorVm(QObject *parent)
    : QObject(parent)
{
    // The default connection type queues a reading emitted on another thread to this object's own
    // thread, so the setters run there.
    connect(GlobalConfig::getInstance(), &GlobalConfig::sensorUpdate, this, &SensorVm::data);
}

SensorVm::~SensorVm()
{
    disconnect(GlobalConfig::getInstance(), &GlobalConfig::sensorUpdate, this, &SensorVm::data);
}

void SensorVm::zero()
{
    MainClass::getInstance()->sensorZero();
}

void SensorVm::trae()
{
    MainClass::getInstance()->sensorTrae();
}

void SensorVm::data(const QString &status, double weight, const QString &unit, bool isZero, bool isTrae)
{
    setStatus(status);
    setWeight(weight);
    setIsTrae(isTrae);
    setIsZero(isZero);
    setUnit(unit);
}
