#include "devices/As_Device.h"

#include "common/MyMessage.h"
#include "devices/CardMask.h"
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QtDebug>

As_Device::As_Device(QObject *parent)
    : HandCardDevice(parent)
    , m_message(MyMessage::getInstance())
{
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &As_Device::cleanup);
    loadDLL();
}

As_Device::~As_Device()
{
    if (!m_loaded)
        return;
    stopPolling(m_stopLock, m_stop, "As_Device", [this] {
        m_library.unload();
        qDebug() << "爱莎释放";
    });
}

bool As_Device::loadDLL()
{
    QString failure;
    m_library.setFileName(orv::vendorLibraryPath(QStringLiteral("RF003Reader.dll")));
    if (!m_library.load()) {
        failure = QStringLiteral("加载动态链接库RF003Reader.dll失败");
        qWarning().noquote() << m_library.errorString();
    } else if (!(m_readRFID = reinterpret_cast<ReadRFIDFn>(m_library.resolve("ReadRFID")))) {
        failure = QStringLiteral("加载ReadRFID!\n");
    } else if (!(m_rdSound = reinterpret_cast<RDSoundFn>(m_library.resolve("RDSound")))) {
        failure = QStringLiteral("加载RDSound!\n");
    }
    if (!failure.isEmpty()) {
        m_library.unload();
        m_readRFID = nullptr;
        m_rdSound = nullptr;
        m_message->ShowError(failure);
        return false;
    }
    m_loaded = true;
    return true;
}

bool As_Device::getInitStatus()
{
    return m_loaded;
}

void As_Device::startDevice(int)
{
    if (!m_loaded)
        return;
    {
        QMutexLocker lock(&m_stopLock);
        m_stop.storeRelease(0);
    }
    if (!isRunning())
        start(QThread::InheritPriority);
}

void As_Device::stopDevice()
{
    if (!m_loaded)
        return;
    stopPolling(m_stopLock, m_stop, "As_Device");
}

void As_Device::cleanup()
{
    qDebug() << "开始清理";
}

void As_Device::run()
{
    while (!m_stop.loadAcquire()) {
        unsigned char bytes[4] = {0, 0, 0, 0};
        if (m_readRFID(bytes) != 0) {
            msleep(NoCardPauseMs);
            continue;
        }
        m_rdSound(1);
        const QString card = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 4).toHex().toUpper());
        qDebug().noquote() << "爱莎读卡:" << orv::maskCardNo(card);
        emit sendData(card);
        msleep(CardPauseMs);
    }
}
