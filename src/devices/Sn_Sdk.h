#pragma once

#include "devices/HandCardDevice.h"

class MyMessage;

// Hand-card reader of lock types "H" and "K", library "SnMakeCard.dll". The card is the text the
// library writes, unchanged.
class Sn_Sdk : public HandCardDevice
{
    Q_OBJECT

public:
    explicit Sn_Sdk(QObject *parent = nullptr);
    ~Sn_Sdk() override;

    bool loadDLL();

    // Size of the zero-filled buffer handed to TP_ReadCardSnr.
    static constexpr int CardBufferSize = 256;

public slots:
    void run() override;
    void startDevice(int) override;
    void stopDevice() override;
    bool getInitStatus() override;

private:
    using IntFn = int(ORV_VENDOR_CALL *)();
    using VoidFn = void(ORV_VENDOR_CALL *)();
    using ReadFn = int(ORV_VENDOR_CALL *)(char *);

    MyMessage *m_message = nullptr;
    IntFn m_configration = nullptr;
    VoidFn m_beepOk = nullptr;
    ReadFn m_readCardSnr = nullptr;
};
