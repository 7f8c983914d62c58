/*
 * Chooses a reader model by lock type and supplies the polling thread's start, stop and loop that
 * models build on. A model's run() calls pollCards(), which repeats until m_stop is set.
 * startPolling() and stopPolling() change that flag under m_stopLock, so a start made during a
 * stop waits until the stop has finished.
 */
#include "devices/HandCardDevice.h"

#include "common/CardMask.h"
#include "devices/As_Device.h"
#include "devices/Sn_Sdk.h"
#include "devices/Tg_Device.h"

#include <QMutexLocker>
#include <QtDebug>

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
    // The match is exact and case-sensitive: "7" gives an As_Device, while "d" or an empty text
    // gives null.
    static const QStringList asTypes = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                        QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                        QStringLiteral("8")};
    if (asTypes.contains(lockType))
        return new As_Device(nullptr);
    if (lockType == QLatin1String("D") || lockType == QLatin1String("E"))
        return new Tg_Device(nullptr);
    if (lockType == QLatin1String("H") || lockType == QLatin1String("K"))
        return new Sn_Sdk(nullptr);
    return nullptr;
}

void HandCardDevice::startPolling()
{
    {
        QMutexLocker lock(&m_stopLock);
        m_stop.storeRelease(0);
    }
    if (!isRunning())
        start(QThread::InheritPriority);
}

void HandCardDevice::stopPolling(const char *model, const std::function<void()> &whileLocked)
{
    QMutexLocker lock(&m_stopLock);
    m_stop.storeRelease(1);
    // A reader library can block inside a call; waiting on without a limit keeps the library
    // safe from being released under the thread, and the warning makes the hang visible.
    qint64 waited = 0;
    // wait() returns true at once for a thread that is not running. With 5000 ms set, a hung call
    // is logged at 5000, 10000 and so on.
    while (!wait(static_cast<unsigned long>(m_stopWarningMs))) {
        waited += m_stopWarningMs;
        qWarning().noquote() << model << "读卡线程已等待" << waited << "毫秒仍未结束, 继续等待";
    }
    if (whileLocked)
        whileLocked();
}

void HandCardDevice::pollCards(const char *logLabel, const std::function<bool(QString &card)> &readCard,
                               const std::function<void()> &confirm)
{
    // The flag is checked once per round, so a stop may first sit out a pause of up to 500 ms.
    while (!m_stop.loadAcquire()) {
        QString card;
        if (!readCard(card)) {
            msleep(NoCardPauseMs);
            continue;
        }
        // Numbers are not compared with the previous one, so a card read again after the pause is
        // sent again.
        confirm();
        qDebug().noquote() << logLabel << orv::maskCardNo(card);
        emit sendData(card);
        msleep(CardPauseMs);
    }
}
