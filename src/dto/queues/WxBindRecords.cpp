/*
 * Keeps one binding record for the life of the reply object and copies incoming values into it, so
 * pointers from data() stay valid across replies.
 */
#include "dto/queues/WxBindRecords.h"

GetWxBindQrcode::GetWxBindQrcode(QObject *parent)
    : ApiRes(parent)
    , m_data(new WxBindQrcodeData(this))
{
}

GetWxBindQrcode::~GetWxBindQrcode() = default;   // the own record goes with us, as our child

void GetWxBindQrcode::setData(WxBindQrcodeData *other)
{
    if (other == m_data)
        return;
    if (other) {
        m_data->setCardNo(other->cardNo());
        m_data->setCheckinTime(other->checkinTime());
        m_data->setQrcode(other->qrcode());
    }
    Q_EMIT dataChanged();
}

void GetWxBindQrcode::takeMappedData(WxBindQrcodeData *other)
{
    setData(other);
    // Runs after the copy. A record with a parent is left to that parent, and a null one needs no
    // release.
    if (other && other != m_data && !other->parent())
        other->deleteLater();
}

QString GetWxBindQrcode::cardNo() const
{
    return m_data ? m_data->cardNo() : QString();
}

QString GetWxBindQrcode::checkinTime() const
{
    return m_data ? m_data->checkinTime() : QString();
}

QString GetWxBindQrcode::qrcode() const
{
    return m_data ? m_data->qrcode() : QString();
}
