#pragma once

#include "devices/HandCardDevice.h"

class MyMessage;

// Hand-card reader of lock types "2" to "8", library "RF003Reader.dll". A card is four bytes,
// delivered as 8 upper-case hexadecimal digits.
class As_Device : public HandCardDevice
{
    Q_OBJECT

public:
    explicit As_Device(QObject *parent = nullptr);
    ~As_Device() override;

    bool loadDLL();

public slots:
    void run() override;
    void startDevice(int) override;
    void stopDevice() override;
    bool getInitStatus() override;
    void cleanup();

private:
    using ReadRFIDFn = int(ORV_VENDOR_CALL *)(unsigned char *);
    using RDSoundFn = void(ORV_VENDOR_CALL *)(int);

    MyMessage *m_message = nullptr;
    ReadRFIDFn m_readRFID = nullptr;
    RDSoundFn m_rdSound = nullptr;
};
