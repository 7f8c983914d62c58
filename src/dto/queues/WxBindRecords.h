#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// The WeChat binding code of a hand card ("/baa01/getWxBindQrcode").
class WxBindQrcodeData : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, checkinTime, setCheckinTime)
    ORV_PROPERTY(QString, qrcode, setQrcode)   // the text drawn as the QR image
    ORV_RECORD(WxBindQrcodeData)
};

// Unlike the other results, this one owns a record of its own from construction (its child, so
// data() is never null) and setData() copies the given record's values into it.
class GetWxBindQrcode : public ApiRes
{
    Q_OBJECT
    // The reply mapping writes through the property: see takeMappedData().
    Q_PROPERTY(WxBindQrcodeData *data READ data WRITE takeMappedData NOTIFY dataChanged)

public:
    Q_INVOKABLE explicit GetWxBindQrcode(QObject *parent = nullptr);
    ~GetWxBindQrcode() override;

    WxBindQrcodeData *data() const { return m_data; }
    // Copies other's cardNo, checkinTime and qrcode through the own record's setters (each signals
    // only a real change), then emits dataChanged, also for null; other itself is never kept nor
    // released: it stays its caller's. The own record given back changes nothing.
    void setData(WxBindQrcodeData *other);

    QString cardNo() const;
    QString checkinTime() const;
    QString qrcode() const;

Q_SIGNALS:
    void dataChanged();

private:
    // The property's write, which only the reply mapping uses: it hands over a fresh parentless
    // record and forgets it, so that one is released (deferred: the mapping may still be on it).
    void takeMappedData(WxBindQrcodeData *other);

    WxBindQrcodeData *m_data;
};
