#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "modules/module2/AreaListModel.h"
#include "modules/module2/SellSumModels.h"
#include "serializer/OrvProperty.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>

// The sales summary dialogs: mode 0 the personal summary (the operator's own sales unless a staff
// number or department narrows it), mode 1 the department summary. Queries the server, shows the
// blocks and prints them as the area sales report. While its dialog is open it holds the staff
// card reader, so a swipe reaches neither this dialog nor the screen beneath.
class SellSumVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(QString, endTime, setEndTime)
    ORV_PROPERTY(bool, isLocal, setIsLocal)
    ORV_PROPERTY(bool, isOneItem, setIsOneItem)
    ORV_PROPERTY_INIT(bool, isBtnEnabled, setIsBtnEnabled, true)
    ORV_MODEL(SellSumModel, pSellSumModel)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_MODEL(AreaListModel, pAreaModel)
    ORV_PROPERTY(QString, areaId, setAreaId)
    ORV_PROPERTY(int, mode, setMode)

public:
    using Clock = std::function<QDateTime()>;

    Q_INVOKABLE explicit SellSumVm(QObject *parent = nullptr);

    Q_INVOKABLE void query();
    Q_INVOKABLE void print();

    // The local time the period defaults come from; an empty clock restores the system's.
    static void setClock(Clock clock);

    // The start of the business day that `now` falls in, for a day starting at `dayStart`
    // ("HH:mm:ss"; any other form counts as midnight).
    static QDateTime businessDayStart(const QDateTime &now, const QString &dayStart);

private:
    void initArea();
    // The request of a query, or an empty object after a refusal was shown.
    QJsonObject request();

    orv::CardListening m_cards{this, orv::CardListening::Staff};
    QString m_shownStart;   // the period of the rows shown
    QString m_shownEnd;
};
