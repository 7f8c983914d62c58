/*
 * Polls a card reader through two functions resolved from its vendor library at run time.
 * Construction loads the library, and m_loaded turns true only once both functions are found;
 * starting, stopping and the final unload are skipped without it. run() gives the base class's
 * polling loop one lambda that reads a card and one that sounds the device.
 */
#include "devices/As_Device.h"

#include "common/MyMessage.h"
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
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
    // The unload waits until the polling thread has ended, because run() calls through pointers
    // into this library.
    stopPolling("As_Device", [this] {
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
    // The first failed step skips the later ones, so this single exit reports it and clears any
    // pointer already resolved.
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
    if (m_loaded)
        startPolling();
}

void As_Device::stopDevice()
{
    if (m_loaded)
        stopPolling("As_Device");
}

void As_Device::cleanup()
{
    qDebug() << "开始清理";
}

void As_Device::run()
{
    const auto read = [this](QString &card) {
        unsigned char bytes[4] = {0, 0, 0, 0};
        if (m_readRFID(bytes) != 0)
            return false;
        // Each byte gives two digits, leading zeros kept: 0x0A 0x1B 0x2C 0x3D becomes "0A1B2C3D".
        card = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 4).toHex().toUpper());
        return true;
    };
    pollCards("爱莎读卡:", read, [this] { m_rdSound(1); });
}
