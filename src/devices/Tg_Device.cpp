/*
 * Drives a hand-card reader through function pointers resolved at run time. The constructor loads
 * and probes the library, and m_loaded records the result; without it startDevice(), stopDevice()
 * and the destructor do nothing. run() registers with the library, lets pollCards() repeat the
 * read, and ends reception afterwards.
 */
#include "devices/Tg_Device.h"

#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "devices/VendorLibrary.h"

#include <QtDebug>

#include <cstring>
#include <type_traits>

Tg_Device::Tg_Device(QObject *parent)
    : HandCardDevice(parent)
    , m_message(MyMessage::getInstance())
{
    loadDLL();
}

Tg_Device::~Tg_Device()
{
    if (!m_loaded)
        return;
    // CloseCK has to run before unload(), because m_closeCK points into the library.
    stopPolling("Tg_Device", [this] {
        m_closeCK();
        m_library.unload();
    });
}

bool Tg_Device::loadDLL()
{
    QString failure;
    const auto resolve = [this, &failure](auto &fn, const char *name, const char *message) {
        // After the first failure the remaining lookups are skipped, so the message shown names
        // the first cause.
        if (!failure.isEmpty())
            return;
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(m_library.resolve(name));
        if (!fn)
            failure = QString::fromUtf8(message);
    };
    m_library.setFileName(orv::vendorLibraryPath(QStringLiteral("port_dll.dll")));
    if (!m_library.load()) {
        failure = QStringLiteral("加载动态链接库port_dll.dll失败");
        qWarning().noquote() << m_library.errorString();
    }
    resolve(m_findCk, "FindCk", "加载FindCk失败!\n");
    resolve(m_closeCK, "CloseCK", "加载CloseCK失败!\n");
    resolve(m_registryDLL, "RegistryDLL", "加载RegistryDLL失败!\n");
    resolve(m_readOnLine, "ReadOnLine", "加载ReadOnLine失败!\n");
    resolve(m_setReaderVoice, "SetReaderVoice", "加载SetReaderVoice失败!\n");
    resolve(m_endforRecv, "EndforRecv", "加载EndforRecv失败!\n");
    // FindCk is called only once all six entry points are resolved; a result of 0 counts as
    // failure.
    if (failure.isEmpty() && m_findCk() == 0)
        failure = QStringLiteral("【泰格】初始化读卡器失败,将不能正确读卡");
    if (!failure.isEmpty()) {
        // Unloading invalidates the resolved addresses, so all six pointers are cleared with it.
        m_library.unload();
        m_findCk = m_registryDLL = nullptr;
        m_closeCK = m_endforRecv = nullptr;
        m_readOnLine = nullptr;
        m_setReaderVoice = nullptr;
        m_message->ShowError(failure);
        return false;
    }
    m_loaded = true;
    return true;
}

bool Tg_Device::getInitStatus()
{
    return m_loaded;
}

void Tg_Device::startDevice(int)
{
    if (!m_loaded)
        return;
    // Decided before startPolling(), because run() copies the flag once and keeps it while
    // polling.
    if (orv::localFlag(orv::keys::kIsRfid8))
        m_reversedForm = true;
    startPolling();
}

void Tg_Device::stopDevice()
{
    if (m_loaded)
        stopPolling("Tg_Device");
}

QString Tg_Device::cardOfReply(const QByteArray &reply, bool reversedForm)
{
    // 13 is the skipped first character plus the 12 of the card.
    if (reply.size() < 13)
        return QString();
    const QByteArray card = reply.mid(1, 12);
    if (!reversedForm)
        return QString::fromLatin1(card);
    // Card "0011AABBCCDD" becomes "DDCCBBAA"; its first four characters are dropped.
    return QString::fromLatin1(card.mid(10, 2) + card.mid(8, 2) + card.mid(6, 2) + card.mid(4, 2));
}

void Tg_Device::run()
{
    // A result of 0 ends the thread before any poll, and EndforRecv is then not called.
    if (m_registryDLL() == 0)
        return;
    const bool reversed = m_reversedForm;
    const auto read = [this, reversed](QString &card) {
        // A null reply is no card; the text belongs to the library, so it is copied at once.
        const char *text = m_readOnLine();
        if (text)
            card = cardOfReply(QByteArray(text, int(std::strlen(text))), reversed);
        return !card.isEmpty();
    };
    pollCards("泰格读卡:", read, [this] { m_setReaderVoice(1, 1); });
    m_endforRecv();
}
