/*
 * Loads the reader's library on construction and reads cards through three of its functions.
 * Starting and stopping do nothing unless loading succeeded. run() configures the reader, then
 * hands pollCards() one function that reads a card and one that beeps.
 */
#include "devices/Sn_Sdk.h"

#include "common/MyMessage.h"
#include "devices/VendorLibrary.h"

#include <QtDebug>

Sn_Sdk::Sn_Sdk(QObject *parent)
    : HandCardDevice(parent)
    , m_message(MyMessage::getInstance())
{
    loadDLL();
}

Sn_Sdk::~Sn_Sdk()
{
    if (!m_loaded)
        return;
    // The unload is handed to stopPolling() instead of being done here, because run() calls into
    // the library's code.
    stopPolling("Sn_Sdk", [this] { m_library.unload(); });
}

bool Sn_Sdk::loadDLL()
{
    QString failure;
    m_library.setFileName(orv::vendorLibraryPath(QStringLiteral("SnMakeCard.dll")));
    if (!m_library.load()) {
        failure = QStringLiteral("加载动态链接库SnMakeCard.dll失败");
        qWarning().noquote() << m_library.errorString();
    } else if (!(m_configration = reinterpret_cast<IntFn>(m_library.resolve("TP_Configration")))) {
        failure = QStringLiteral("加载TP_Configration!\n");
    } else if (!(m_beepOk = reinterpret_cast<VoidFn>(m_library.resolve("TP_BeepOk")))) {
        failure = QStringLiteral("加载TP_BeepOk!\n");
    } else if (!(m_readCardSnr = reinterpret_cast<ReadFn>(m_library.resolve("TP_ReadCardSnr")))) {
        failure = QStringLiteral("加载TP_ReadCardSnr!\n");
    }
    if (!failure.isEmpty()) {
        // The pointers lead into the library, so they are cleared together with the unload, even
        // those already resolved.
        m_library.unload();
        m_configration = nullptr;
        m_beepOk = nullptr;
        m_readCardSnr = nullptr;
        qDebug().noquote() << failure;
        m_message->ShowError(failure);
        return false;
    }
    m_loaded = true;
    qDebug() << "加载动态链接库SnMakeCard.dll 成功";
    return true;
}

bool Sn_Sdk::getInitStatus()
{
    return m_loaded;
}

void Sn_Sdk::startDevice(int)
{
    if (m_loaded)
        startPolling();
}

void Sn_Sdk::stopDevice()
{
    if (m_loaded)
        stopPolling("Sn_Sdk");
}

void Sn_Sdk::run()
{
    // Any answer but 1 ends the run before polling starts.
    if (m_configration() != 1)
        return;
    const auto read = [this](QString &card) {
        // A fresh zeroed buffer for each read keeps text of an earlier card out of a shorter one.
        char buffer[CardBufferSize] = {};
        if (m_readCardSnr(buffer) != 1)
            return false;
        buffer[CardBufferSize - 1] = '\0'; // whatever the library wrote, the text ends here
        card = QString::fromUtf8(buffer);
        return true;
    };
    pollCards("Sn读卡:", read, [this] { m_beepOk(); });
}
