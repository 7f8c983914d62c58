#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// A hand card looked up by its typed or read number ("/baa01/getHardCardInfo").
class CardDetailDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, kind, setKind)
    ORV_PROPERTY(QString, kindName, setKindName)
    ORV_PROPERTY_INIT(QString, status, setStatus, QStringLiteral("0"))
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY_INIT(QString, isChild, setIsChild, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, isLost, setIsLost, QStringLiteral("0"))
    ORV_PROPERTY(QString, openid, setOpenid)
    ORV_PROPERTY(QString, checkinTime, setCheckinTime)
    ORV_PROPERTY(QString, groupId, setGroupId)
    ORV_PROPERTY(QString, remark, setRemark)
    // The server's interface reads this one through getConsumeLimit(); there is no consumeLimit().
    Q_PROPERTY(double consumeLimit READ getConsumeLimit WRITE setConsumeLimit NOTIFY consumeLimitChanged FINAL)
public:
    double getConsumeLimit() const { return m_consumeLimit; }
    void setConsumeLimit(double value)
    {
        if (orv::sameValue(m_consumeLimit, value))
            return;
        m_consumeLimit = value;
        Q_EMIT consumeLimitChanged();
    }
Q_SIGNALS:
    void consumeLimitChanged();

private:
    double m_consumeLimit = 0.0;
    ORV_LIST_PROPERTY(QString, rooms, setRooms)   // the rooms the card is in now
    ORV_RECORD(CardDetailDto)
};

class GetHardCardDetail : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetHardCardDetail, CardDetailDto)
};
