#pragma once

#include "modules/module1/HandCardEntry.h"
#include "modules/module1/PickListModels.h"
#include "modules/module1/RoomPageVm.h"

#include <QList>
#include <QObject>
#include <QString>

class RoomDetailDto;

// The add-cards page of a room in use: the cards already in the room (shown only), the cards
// typed on this page, and one call that adds them to the room.
class RoomAddCardsVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pOldCardModel)
    ORV_MODEL(CardListModel, pNewCardModel)
    ORV_PENDING(pending, "addCards", "新增手牌")

public:
    Q_INVOKABLE explicit RoomAddCardsVm(QObject *parent = nullptr);

    Q_INVOKABLE bool init(const QString &roomNo, RoomDetailDto *dto);
    Q_INVOKABLE bool getCardInfo(const QString &cardNo, const QString &rfid);
    Q_INVOKABLE void deleteCard(int index) { pNewCardModel()->deleteOne(index); }
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;
    HandCardEntry m_entry{this};
};
