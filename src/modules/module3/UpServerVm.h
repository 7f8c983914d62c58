#pragma once

#include "app/pending/PendingOutcome.h"
#include "modules/module2/OrderLineModels.h"
#include "modules/module3/Module3Vm.h"
#include "modules/module3/ServerModels.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QString>

// The start-clock page: the technician picks the service item and the clock type, may name the
// guest's hand card and a room, and starts the clock. A start sent without an answer is checked on
// the technician's clock (`starting`); seen started, the watch's done() closes the page.
class UpServerVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(ServerItemModel, pServerModel)
    ORV_MODEL(ServerTypeModel, pTypeModel)
    ORV_MODEL(OldItemModel, oldItemList)
    ORV_PROPERTY_INIT(int, itemColumns, setItemColumns, 8)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PENDING(starting, "clockStart", "起钟")

public:
    Q_INVOKABLE explicit UpServerVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(StaffDetailDto *staff, const QList<ServerItemDto *> &items,
                          const QList<OnServerItemDto *> &running);
    Q_INVOKABLE int checkPushNo();
    Q_INVOKABLE bool save(const QString &pushNo);
    Q_INVOKABLE bool getOrderInfo(const QString &rfid, const QString &cardNo);

    // The body save() sends for this clock type and item.
    QJsonObject startBody(const QString &itemCode, const QString &pzMode, const QString &pushNo) const;

private:
    QString m_workStatus = QStringLiteral("0");
};
