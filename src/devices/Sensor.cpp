/*
 * Drives the scale through function pointers taken from its library. initDll() must succeed before
 * openDevice() does anything, and zero() and tare() reach the library only after a successful
 * open. Readings take the other direction: the library calls the static callBack(), which has no
 * object to work on and therefore emits through the GlobalConfig singleton.
 */
#include "devices/Sensor.h"

#include "devices/VendorLibrary.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

Sensor::Sensor(QObject *parent)
    : QObject(parent)
{
}

Sensor::~Sensor()
{
    if (m_opened)
        m_close();
}

// m_ready is set only after all five pointers are resolved, so openDevice() needs no null checks
// of its own. A repeated call reuses the QLibrary object.
bool Sensor::initDll()
{
    if (!m_library)
        m_library = new QLibrary(orv::vendorLibraryPath(QStringLiteral("SensorDll.dll")), this);
    if (!m_library->load())
        return false;
    m_open = reinterpret_cast<OpenFn>(m_library->resolve("__Open"));
    if (!m_open)
        return false;
    m_close = reinterpret_cast<CloseFn>(m_library->resolve("__Close"));
    if (!m_close)
        return false;
    m_zero = reinterpret_cast<CodeFn>(m_library->resolve("__Zero"));
    if (!m_zero)
        return false;
    m_tare = reinterpret_cast<CodeFn>(m_library->resolve("__Tare"));
    if (!m_tare)
        return false;
    m_setCallBack = reinterpret_cast<SetCallBackFn>(m_library->resolve("__SetCallBackFunc"));
    if (!m_setCallBack)
        return false;
    m_ready = true;
    return true;
}

QByteArray Sensor::accessCode() const
{
    return ServerSettings::value(QString::fromLatin1(AccessCodeSetting),
                                 QString::fromLatin1(DefaultAccessCode))
        .toUtf8();
}

void Sensor::openDevice(QString com)
{
    if (!m_ready || com.isEmpty())
        return;
    // Readings are emitted on the singleton; make sure it is born here, on the GUI thread, and
    // not on the library's thread at the first reading.
    GlobalConfig::getInstance();
    m_close();
    // Registered before the port is opened, so that no reading can arrive without a receiver.
    m_setCallBack("IS1INFO", &Sensor::callBack);
    if (m_open(com.toUtf8().constData(), 9600)) {
        m_opened = true;
        m_zero(accessCode().constData());
    }
}

void Sensor::closeDevice()
{
    if (m_opened)
        m_close();
}

int Sensor::zero()
{
    return m_opened ? m_zero(accessCode().constData()) : 0;
}

int Sensor::tare()
{
    return m_opened ? m_tare(accessCode().constData()) : 0;
}

void Sensor::callBack(const char *status, const char *weight1, const char *weight2,
                      const char *unit, int flags)
{
    const auto text = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
    // The two parts are joined as text before conversion: "12" and ".346" make 12.346, rounded to
    // 12.35. Text that is not a number, or is empty, counts as 0.
    const QString weightText = text(weight1) + text(weight2);
    bool ok = false;
    double weight = weightText.toDouble(&ok);
    weight = ok ? QString::number(weight, 'f', 2).toDouble() : 0.0;

    const QString code = text(status);
    QString statusText;
    if (code == QLatin1String("S"))
        statusText = QStringLiteral("重量稳定");
    else if (code == QLatin1String("U"))
        statusText = QStringLiteral("重量不稳定");
    else
        statusText = QStringLiteral("重量溢出或没有开机归零");

    // 48 is 16 + 32 and sets both marks; a value other than these three sets neither.
    const bool isZero = flags == 16 || flags == 48;
    const bool isTare = flags == 32 || flags == 48;
    emit GlobalConfig::getInstance()->sensorUpdate(statusText, weight, text(unit), isZero, isTare);
}
