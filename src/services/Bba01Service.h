#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class ApiRes;
class GetCanMergeRoomList;
class GetEmptyRoomList;
class GetOccTypeList;
class GetOverTimeDto;
class GetPlanListNew;
class GetRoomDetailNew;
class GetRoomFloorSum;
class GetRoomListDto;
class GetRoomNearTime;
class GetRoomSortDto;
class GetRoomTypeSum;
class LeaveRoomNew;
class RoomAddCard;

// The room module "/bba01" of the cloud API. Each call sends the caller's object as the request
// data, unchanged, blocks in the request road (operator input is swallowed while it waits) and
// returns a new result that the caller owns and releases with deleteLater(); never null.
class Bba01Service : public QObject
{
    Q_OBJECT

public:
    static Bba01Service *getInstance();

    // Room lists and board summaries.
    GetRoomListDto *getRoomList(const QJsonObject &data);       // "status", "screenType", "kindType" when set
    GetRoomSortDto *getRoomSortList(const QJsonObject &data);   // the same call with "sortType" 1: groups
    GetRoomFloorSum *getFloorSum(const QJsonObject &data);      // "/getRoomScreenSum"
    GetRoomTypeSum *getRoomTypeSum(const QJsonObject &data);
    GetOverTimeDto *getOverTime();

    // One room.
    GetRoomDetailNew *getRoomDetailNew(const QJsonObject &data);   // "/getRoomDetail", {"roomNo"}
    GetRoomDetailNew *getRoomDetailNew1(const QJsonObject &data);  // the same call
    GetPlanListNew *getRoomPlanNew(const QJsonObject &data);       // "/getPlanList"
    GetEmptyRoomList *getEmptyRoomList(const QJsonObject &data);
    GetCanMergeRoomList *getCanMergeRoomList(const QJsonObject &data);
    GetOccTypeList *getOccTypeList();
    GetRoomNearTime *getNearTime();

    // Room operations.
    ApiRes *openMassRoom(const QJsonObject &data);
    ApiRes *openRestRoom(const QJsonObject &data);
    ApiRes *chgOccupyRoom(const QJsonObject &data);
    ApiRes *chgCleanRoom(const QJsonObject &data);
    ApiRes *changeRoom(const QJsonObject &data);
    ApiRes *massToRestRoom(const QJsonObject &data);
    ApiRes *restToMassRoom(const QJsonObject &data);
    ApiRes *changeFeePlan(const QJsonObject &data);   // "/chgFeePlan"
    ApiRes *unpackRoom(const QJsonObject &data);
    ApiRes *mergeRoom(const QJsonObject &data);       // "/mergeGroup"
    ApiRes *restRoomAddTime(const QJsonObject &data);
    ApiRes *reSetRoomTime(const QJsonObject &data);
    ApiRes *cancelRoom(const QJsonObject &data);
    ApiRes *splitRoom(const QJsonObject &data);
    ApiRes *setCleanRoom(const QJsonObject &data);
    ApiRes *CancelGroup(const QJsonObject &data);     // "/cancelGroup"
    RoomAddCard *roomAddCard(const QJsonObject &data);
    LeaveRoomNew *leaveRoomNew(const QJsonObject &data);   // "/leaveRoom"

private:
    explicit Bba01Service(QObject *parent = nullptr);

    QString m_prefix;
};
