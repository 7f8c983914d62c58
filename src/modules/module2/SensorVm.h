#pragma once

#include "serializer/OrvProperty.h"

#include <QObject>
#include <QString>

// The scale dialog's view of the weighing scale: mirrors every reading GlobalConfig publishes
// (raised on the scale's own thread, applied here on the GUI thread) and forwards zero and tare.
class SensorVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(double, weight, setWeight)
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_PROPERTY(bool, isZero, setIsZero)
    ORV_PROPERTY(bool, isTrae, setIsTrae)

public:
    Q_INVOKABLE explicit SensorVm(QObject *parent = nullptr);
    ~SensorVm() override;

    Q_INVOKABLE void zero();
    Q_INVOKABLE void trae();

public slots:
    void data(const QString &status, double weight, const QString &unit, bool isZero, bool isTrae);
};
