#pragma once

#include "modules/module1/PickListModels.h"
#include "modules/module1/RoomPageVm.h"

#include <QObject>
#include <QString>

class RoomDetailDto;

// The split page of a massage room: some of its hand cards move into a vacant room or another
// massage room in use, in one call.
class RoomCardSplitVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_MODEL(TempDataModel, pEmptyRoomModel)
    ORV_PENDING(pending, "splitRoom", "手牌拆房")

public:
    Q_INVOKABLE explicit RoomCardSplitVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(RoomDetailDto *dto);
    Q_INVOKABLE void getRoomInfo(const QString &roomNo);
    Q_INVOKABLE void selectCard(int index) { pCardListModel()->onSelected(index); }
    Q_INVOKABLE void selectRoom(int index) { pEmptyRoomModel()->onChecked(index); }
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;   // the room being split
};
