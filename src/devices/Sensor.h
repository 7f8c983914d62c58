#pragma once

#include "devices/HandCardDevice.h" // ORV_VENDOR_CALL

#include <QLibrary>
#include <QObject>
#include <QString>

// The weighing scale, driven through its maker's library "SensorDll.dll". Every reading the
// library reports becomes one GlobalConfig::sensorUpdate signal; the library may report on a
// thread of its own, and receivers on the GUI thread get the readings queued, in order.
class Sensor : public QObject
{
    Q_OBJECT

public:
    explicit Sensor(QObject *parent = nullptr);
    ~Sensor() override;

    // Server setting holding the six-digit access code handed to the library with every zero and
    // tare request, and its value when the setting is absent. Never logged.
    static constexpr const char *AccessCodeSetting = "sensor_access_code";
    static constexpr const char *DefaultAccessCode = "123456";

    // Loads the library and its five entry points; false (silently) when any is missing.
    bool initDll();
    // Opens the scale on the named port and zeroes it; nothing unless loaded and com non-empty.
    void openDevice(QString com);
    void closeDevice();
    // The library's answer; 0 while the scale is not open.
    int zero();
    int tare();

    bool isReady() const { return m_ready; }
    bool isOpened() const { return m_opened; }

    // Registered with the library; one call per reading, on any thread.
    static void ORV_VENDOR_CALL callBack(const char *status, const char *weight1,
                                         const char *weight2, const char *unit, int flags);

private:
    using OpenFn = bool(ORV_VENDOR_CALL *)(const char *, int);
    using CloseFn = void(ORV_VENDOR_CALL *)();
    using CodeFn = int(ORV_VENDOR_CALL *)(const char *);
    using CallBackFn = void(ORV_VENDOR_CALL *)(const char *, const char *, const char *,
                                               const char *, int);
    using SetCallBackFn = void(ORV_VENDOR_CALL *)(const char *, CallBackFn);

    QByteArray accessCode() const;

    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    CodeFn m_zero = nullptr;
    CodeFn m_tare = nullptr;
    SetCallBackFn m_setCallBack = nullptr;
    QLibrary *m_library = nullptr; // stays loaded until the process ends
    bool m_opened = false;
    bool m_ready = false;
};
