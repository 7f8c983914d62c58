#pragma once

#include "devices/HandCardDevice.h"

class MyMessage;

// Hand-card reader of lock types "D" and "E", library "port_dll.dll". The library answers each
// poll with a text whose characters 2 to 13 are the card; with the local setting "is_rfid_8" the
// last 8 of them are delivered in reversed pair order.
class Tg_Device : public HandCardDevice
{
    Q_OBJECT

public:
    explicit Tg_Device(QObject *parent = nullptr);
    ~Tg_Device() override;

    bool loadDLL();
    // The card in one reply of ReadOnLine(), "" when the reply is too short.
    static QString cardOfReply(const QByteArray &reply, bool reversedForm);

public slots:
    void run() override;
    void startDevice(int) override;
    void stopDevice() override;
    bool getInitStatus() override;

private:
    using IntFn = int(ORV_VENDOR_CALL *)();
    using VoidFn = void(ORV_VENDOR_CALL *)();
    using TextFn = const char *(ORV_VENDOR_CALL *)();
    using VoiceFn = void(ORV_VENDOR_CALL *)(int, int);

    bool m_reversedForm = false;
    MyMessage *m_message = nullptr;
    IntFn m_findCk = nullptr;
    VoidFn m_closeCK = nullptr;
    IntFn m_registryDLL = nullptr;
    TextFn m_readOnLine = nullptr;
    VoiceFn m_setReaderVoice = nullptr;
    VoidFn m_endforRecv = nullptr;
};
