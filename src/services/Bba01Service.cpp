/*
 * Maps each room call to one request on the "/bba01" module. A method joins m_prefix with its own
 * path, picks Get for reading or Post for an operation, and names the result class as the template
 * argument of orv::call, which does the rest. Nothing is checked, added or remembered here:
 * m_prefix is the one field and is set only in the constructor, so the methods do not depend on an
 * order of calls. The dto headers define the result classes that the service's header only
 * forward-declares.
 */
#include "services/Bba01Service.h"

#include "common/Singleton.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomListRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "dto/rooms/RoomSummaryRecords.h"
#include "net/ApiCall.h"

// The prefix has a leading slash and no trailing one, because each path brings its own: "/bba01"
// and "/getRoomList" join to "/bba01/getRoomList".
Bba01Service::Bba01Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/bba01"))
{
}

Bba01Service *Bba01Service::getInstance()
{
    // The constructor is private, so the template cannot create the object itself. A lambda
    // written inside a member function has the class's access and does it on the template's
    // behalf.
    return orv::Singleton<Bba01Service>::instance([] { return new Bba01Service; });
}

GetRoomListDto *Bba01Service::getRoomList(const QJsonObject &data)
{ return orv::call<GetRoomListDto>(Get, m_prefix + QStringLiteral("/getRoomList"), data); }

// The path is the one getRoomList uses; only the result class differs. Since "sortType" is not
// added here, a caller that leaves it out sends the same request as getRoomList but still gets a
// GetRoomSortDto back.
GetRoomSortDto *Bba01Service::getRoomSortList(const QJsonObject &data)
{ return orv::call<GetRoomSortDto>(Get, m_prefix + QStringLiteral("/getRoomList"), data); }

GetRoomFloorSum *Bba01Service::getFloorSum(const QJsonObject &data)
{ return orv::call<GetRoomFloorSum>(Get, m_prefix + QStringLiteral("/getRoomScreenSum"), data); }

GetRoomTypeSum *Bba01Service::getRoomTypeSum(const QJsonObject &data)
{ return orv::call<GetRoomTypeSum>(Get, m_prefix + QStringLiteral("/getRoomTypeSum"), data); }

// Takes no object and leaves out the data argument of orv::call, as getOccTypeList and getNearTime
// do.
GetOverTimeDto *Bba01Service::getOverTime()
{ return orv::call<GetOverTimeDto>(Get, m_prefix + QStringLiteral("/getOverTime")); }

GetRoomDetailNew *Bba01Service::getRoomDetailNew(const QJsonObject &data)
{ return orv::call<GetRoomDetailNew>(Get, m_prefix + QStringLiteral("/getRoomDetail"), data); }

// Forwards instead of repeating the request, so a new path or result class in getRoomDetailNew
// reaches both names.
GetRoomDetailNew *Bba01Service::getRoomDetailNew1(const QJsonObject &data)
{ return getRoomDetailNew(data); }

GetPlanListNew *Bba01Service::getRoomPlanNew(const QJsonObject &data)
{ return orv::call<GetPlanListNew>(Get, m_prefix + QStringLiteral("/getPlanList"), data); }

GetEmptyRoomList *Bba01Service::getEmptyRoomList(const QJsonObject &data)
{ return orv::call<GetEmptyRoomList>(Get, m_prefix + QStringLiteral("/getEmptyRoomList"), data); }

GetCanMergeRoomList *Bba01Service::getCanMergeRoomList(const QJsonObject &data)
{ return orv::call<GetCanMergeRoomList>(Get, m_prefix + QStringLiteral("/getCanMergeRoomList"), data); }

GetOccTypeList *Bba01Service::getOccTypeList()
{ return orv::call<GetOccTypeList>(Get, m_prefix + QStringLiteral("/getOccTypeList")); }

GetRoomNearTime *Bba01Service::getNearTime()
{ return orv::call<GetRoomNearTime>(Get, m_prefix + QStringLiteral("/getNearTime")); }

ApiRes *Bba01Service::openMassRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/openMassRoom"), data); }

ApiRes *Bba01Service::openRestRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/openRestRoom"), data); }

ApiRes *Bba01Service::chgOccupyRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/chgOccupyRoom"), data); }

// Shares its signature and result class with setCleanRoom but posts to another path, so the
// compiler will not notice if the two are swapped.
ApiRes *Bba01Service::chgCleanRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/chgCleanRoom"), data); }

ApiRes *Bba01Service::changeRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/changeRoom"), data); }

// The direction of the move lies in the path alone: restToMassRoom differs from this method only
// in its literal.
ApiRes *Bba01Service::massToRestRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/massToRestRoom"), data); }

ApiRes *Bba01Service::restToMassRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/restToMassRoom"), data); }

ApiRes *Bba01Service::changeFeePlan(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/chgFeePlan"), data); }

ApiRes *Bba01Service::unpackRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/unpackRoom"), data); }

// The path is text that the compiler cannot check against the method's name. Renaming the method
// must leave "/mergeGroup" as it is.
ApiRes *Bba01Service::mergeRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/mergeGroup"), data); }

ApiRes *Bba01Service::restRoomAddTime(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/restRoomAddTime"), data); }

ApiRes *Bba01Service::reSetRoomTime(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/reSetRoomTime"), data); }

ApiRes *Bba01Service::cancelRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/cancelRoom"), data); }

ApiRes *Bba01Service::splitRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/splitRoom"), data); }

ApiRes *Bba01Service::setCleanRoom(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/setCleanRoom"), data); }

ApiRes *Bba01Service::CancelGroup(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/cancelGroup"), data); }

// Posts like the operations above but returns its own result class instead of ApiRes, as
// leaveRoomNew does.
RoomAddCard *Bba01Service::roomAddCard(const QJsonObject &data)
{ return orv::call<RoomAddCard>(Post, m_prefix + QStringLiteral("/roomAddCard"), data); }

LeaveRoomNew *Bba01Service::leaveRoomNew(const QJsonObject &data)
{ return orv::call<LeaveRoomNew>(Post, m_prefix + QStringLiteral("/leaveRoom"), data); }
