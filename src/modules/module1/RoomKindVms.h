#pragma once

#include "modules/module1/HandCardEntry.h"
#include "modules/module1/RoomPageVm.h"

#include <QString>

class ApiRes;
class Bba01Service;
class RoomDetailDto;

// What the two pages that change a room's kind share: the room's cards listed first (or, with
// `usedRoomMod`, the room number entered as a card), more cards typed, cards deleted, and all
// listed cards sent.
class RoomKindVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)
    ORV_PENDING(pending, "changeKind", "更改房型")

public:
    explicit RoomKindVm(QObject *parent = nullptr);

    // The hand-card entry as the room pages share it; true when the card joined the list.
    Q_INVOKABLE virtual bool getCardInfo(const QString &cardNo, const QString &rfid);

protected:
    // Keeps the room number and lists the room's cards, each once; false when the room number
    // was entered as a card instead (nothing more to load then).
    bool listRoom(const QString &roomId, const QString &roomNo, const RoomDetailDto *dto);
    // The change of kind through `call`: "roomNo" and every listed card, then what `more` adds
    // or refuses; checked before the busy test, "操作成功" on success.
    // Sent without an answer, the room is checked for the status `to` ("11" or "12").
    bool convert(ApiRes *(Bba01Service::*call)(const QJsonObject &), const Checks &more, const QString &to);

    QString m_roomNo;
    HandCardEntry m_entry{this};
};

// A massage room becomes a rest room on one of its fee plans.
class MassChgRestVm : public RoomKindVm
{
    Q_OBJECT
    ORV_MODEL(PlanListModel, pPlanListModel)

public:
    Q_INVOKABLE explicit MassChgRestVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto);
    // A typed number already listed is refused before the lookup; the number the venue answers
    // is tested again, so a number typed in another letter case cannot list a card twice.
    bool getCardInfo(const QString &cardNo, const QString &rfid) override;
    Q_INVOKABLE void deleteCard(int index, const QString &cardNo);
    Q_INVOKABLE void selectPlan(int index);
    Q_INVOKABLE bool save();

private:
    void getRoomPlan();
};

// A rest room becomes a massage room for a number of hours, its consumption booked on the one
// card marked "消费记入".
class RestChgMassVm : public RoomKindVm
{
    Q_OBJECT
    ORV_PROPERTY_INIT(int, hours, setHours, roomOpenHours())

public:
    Q_INVOKABLE explicit RestChgMassVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto);
    Q_INVOKABLE void deleteCard(int index);
    Q_INVOKABLE void checkCard(int index);
    Q_INVOKABLE bool save();
};
