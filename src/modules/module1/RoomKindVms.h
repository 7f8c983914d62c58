#pragma once

#include "modules/module1/HandCardEntry.h"
#include "modules/module1/PickListModels.h"
#include "serializer/OrvProperty.h"

#include <QObject>
#include <QString>

class RoomDetailDto;

// Turning a massage room into a rest room on a fee plan of the room. The room's cards are
// listed first; cards may be entered and removed, and all listed cards are sent.
class MassChgRestVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_MODEL(PlanListModel, pPlanListModel)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)

public:
    Q_INVOKABLE explicit MassChgRestVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto);
    // A typed number already listed is refused before the lookup; the number the venue answers
    // is tested again, so a number typed in another letter case cannot list a card twice.
    Q_INVOKABLE void getCardInfo(const QString &cardNo, const QString &rfid);
    Q_INVOKABLE void deleteCard(int index, const QString &cardNo);
    Q_INVOKABLE void selectPlan(int index);
    Q_INVOKABLE bool save();

private:
    void getRoomPlan();

    QString m_roomNo;
    HandCardEntry m_entry{this};
};

// Turning a rest room into a massage room for a number of hours, its consumption booked on the
// one card marked "消费记入".
class RestChgMassVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)
    ORV_PROPERTY(int, hours, setHours)

public:
    Q_INVOKABLE explicit RestChgMassVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto);
    Q_INVOKABLE void getCardInfo(const QString &cardNo, const QString &rfid);
    Q_INVOKABLE void deleteCard(int index);
    Q_INVOKABLE void checkCard(int index);
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;
    HandCardEntry m_entry{this};
};
