#pragma once

#include <QObject>
#include <QString>

// The weighing scale, driven through its maker's library "SensorDll.dll". Every reading the
// library reports becomes one GlobalConfig::sensorUpdate signal.
class Sensor : public QObject
{
    Q_OBJECT

public:
    explicit Sensor(QObject *parent = nullptr);
    ~Sensor() override;

    // Loads the library and its five entry points; false (silently) when any is missing.
    bool initDll();
    // Opens the scale on the named port and zeroes it; nothing unless loaded and com non-empty.
    void openDevice(QString com);
    void closeDevice();
    // The library's answer; 0 while the scale is not open.
    int zero();
    int tare();

private:
    bool m_opened = false;
    bool m_ready = false;
};
