// The room service against the fake cloud server: every call's method, path and data as the
// callers build them, the class of its result and the mapping of its reply, and transport failures.
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomListRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "dto/rooms/RoomSummaryRecords.h"
#include "services/Bba01Service.h"

#include "ServiceTable.h"

#include <QJsonArray>
#include <QtTest>

using orvtest::FakeCloudServer;
using RoomCall = servicetest::Call<Bba01Service>;

// Describes each room call once, as a row of callsOnTheWire_data, and runs that table against the
// fake server and again with no server. A row holds a lambda that makes the call, the method, path
// and members expected on the wire, the result class and, where that class is more than ApiRes, a
// reply fixture. The lambdas run later, one per test row, and block until a result is there. The
// comparing is done by checkCall and checkCallUnreachable, so a new call needs only a new row.
Q_DECLARE_METATYPE(RoomCall)

class TestBba01Service : public orvtest::ServiceFixture
{
    Q_OBJECT

private slots:
    void singleInstance();
    void callsOnTheWire_data();
    void callsOnTheWire();
    // Same rows as the run with a server; the path, members and fixture columns are simply not
    // fetched there.
    void unreachableServer_data() { callsOnTheWire_data(); }
    void unreachableServer();

private:
    // A borrowed singleton, fetched when the test object is constructed.
    Bba01Service *service = Bba01Service::getInstance();
};

void TestBba01Service::singleInstance()
{
    QCOMPARE(Bba01Service::getInstance(), service);
    // A parent would delete the shared instance along with itself.
    QVERIFY(!service->parent());
}

void TestBba01Service::callsOnTheWire_data()
{
    servicetest::addCallColumns();
    // A local copy of the pointer, so that the lambdas capture it by value and do not depend on
    // this function's scope.
    Bba01Service *s = service;
    // Shared by several rows. JSON arrays compare in order, so the cards must arrive in this
    // sequence.
    const QJsonArray cards{"0A1B2C3D", "0A1B2C3E"};
    // Passes a row on to addCall, so that leaving out the last argument still gives the empty
    // default fixture.
    const auto row = [](auto &&...args) { servicetest::addCall(args...); };
// The object is copied into the lambda. It has to be a named variable or a comma-free expression,
// since the preprocessor would split a braced list at its commas.
#define ROOM_CALL(method, data) [=]() -> ApiRes * { return s->method(data); }
// For methods without a parameter. Their rows expect empty members, so nothing but the terminal's
// identity may go out.
#define ROOM_CALL0(method) [=]() -> ApiRes * { return s->method(); }

    const QJsonObject room{{"roomNo", "A101"}};
    row("getRoomDetailNew", ROOM_CALL(getRoomDetailNew, room), "GET", "/bba01/getRoomDetail", room,
        &GetRoomDetailNew::staticMetaObject, "bba01/getRoomDetail");
    // Both methods share path, result class and fixture, so the server cannot tell them apart;
    // each has its own row to show that they behave alike.
    row("getRoomDetailNew1", ROOM_CALL(getRoomDetailNew1, room), "GET", "/bba01/getRoomDetail", room,
        &GetRoomDetailNew::staticMetaObject, "bba01/getRoomDetail");
    // Arrays in a GET request must stay arrays, including the one with the single entry "K02",
    // which must not shrink to a plain string.
    const QJsonObject filter{{"status", "11"}, {"screenType", QJsonArray{"F1", "F2"}}, {"kindType", QJsonArray{"K02"}}};
    row("getRoomList", ROOM_CALL(getRoomList, filter), "GET", "/bba01/getRoomList", filter,
        &GetRoomListDto::staticMetaObject, "bba01/getRoomList");
    // All states, no floor, no type: only the terminal's identity goes out.
    row("getRoomList all", ROOM_CALL(getRoomList, QJsonObject()), "GET", "/bba01/getRoomList", QJsonObject(),
        &GetRoomListDto::staticMetaObject, "bba01/getRoomList");
    const QJsonObject grouped{{"sortType", 1}, {"status", "12"}};
    // The path is the one getRoomList uses, but the reply maps to another class. sortType comes
    // from the caller; the service does not add it, or the check for exact members would fail.
    row("getRoomSortList", ROOM_CALL(getRoomSortList, grouped), "GET", "/bba01/getRoomList", grouped,
        &GetRoomSortDto::staticMetaObject, "bba01/getRoomSortList");
    // The method name does not appear in the path, which is getRoomScreenSum.
    row("getFloorSum", ROOM_CALL(getFloorSum, QJsonObject()), "GET", "/bba01/getRoomScreenSum", QJsonObject(),
        &GetRoomFloorSum::staticMetaObject, "bba01/getRoomScreenSum");
    row("getRoomTypeSum", ROOM_CALL(getRoomTypeSum, QJsonObject()), "GET", "/bba01/getRoomTypeSum",
        QJsonObject(), &GetRoomTypeSum::staticMetaObject, "bba01/getRoomTypeSum");
    row("getOverTime", ROOM_CALL0(getOverTime), "GET", "/bba01/getOverTime", QJsonObject(),
        &GetOverTimeDto::staticMetaObject, "bba01/getOverTime");
    const QJsonObject mass{{"roomNo", "A101"}, {"cards", cards}, {"hours", 2}};
    row("openMassRoom", ROOM_CALL(openMassRoom, mass), "POST", "/bba01/openMassRoom", mass,
        &ApiRes::staticMetaObject);
    const QJsonObject rest{{"roomNo", "A101"}, {"cards", cards}, {"type", 1}, {"planNo", "P03"}};
    row("openRestRoom", ROOM_CALL(openRestRoom, rest), "POST", "/bba01/openRestRoom", rest,
        &ApiRes::staticMetaObject);
    // Setting sends isOccupy 1 with a remark, clearing sends 0 without one. Both use the same
    // method and path, so the row names carry a suffix to keep them apart in the test output.
    const QJsonObject occupy{{"roomNo", "A101"}, {"isOccupy", 1}, {"remark", "维修"}};
    row("chgOccupyRoom set", ROOM_CALL(chgOccupyRoom, occupy), "POST", "/bba01/chgOccupyRoom", occupy,
        &ApiRes::staticMetaObject);
    const QJsonObject release{{"roomNo", "A101"}, {"isOccupy", 0}};
    row("chgOccupyRoom clear", ROOM_CALL(chgOccupyRoom, release), "POST", "/bba01/chgOccupyRoom", release,
        &ApiRes::staticMetaObject);
    const QJsonObject clean{{"roomNo", "A101"}, {"isClean", 1}};
    row("chgCleanRoom", ROOM_CALL(chgCleanRoom, clean), "POST", "/bba01/chgCleanRoom", clean,
        &ApiRes::staticMetaObject);
    const QJsonObject move{{"oldRoomNo", "A101"}, {"status", "12"}, {"newRoomNo", "B201"}, {"isClean", 1},
                           {"planNo", "P03"}};
    row("changeRoom", ROOM_CALL(changeRoom, move), "POST", "/bba01/changeRoom", move,
        &ApiRes::staticMetaObject);
    const QJsonObject toRest{{"roomNo", "A101"}, {"cards", cards}, {"planNo", "P01"}};
    row("massToRestRoom", ROOM_CALL(massToRestRoom, toRest), "POST", "/bba01/massToRestRoom", toRest,
        &ApiRes::staticMetaObject);
    // billCard repeats one of the entries of cards; the service passes both on without checking
    // one against the other.
    const QJsonObject toMass{{"roomNo", "A101"}, {"cards", cards}, {"billCard", "0A1B2C3D"}, {"hours", 1}, {"type", 1}};
    row("restToMassRoom", ROOM_CALL(restToMassRoom, toMass), "POST", "/bba01/restToMassRoom", toMass,
        &ApiRes::staticMetaObject);
    const QJsonObject plan{{"roomNo", "A101"}, {"planNo", "P03"}};
    // The path abbreviates the method's name to chgFeePlan.
    row("changeFeePlan", ROOM_CALL(changeFeePlan, plan), "POST", "/bba01/chgFeePlan", plan,
        &ApiRes::staticMetaObject);
    const QJsonObject unpack{{"oldRoomNo", "A101"}, {"newRoomNo", "B201"}, {"cards", QJsonArray{"0A1B2C3E"}}};
    row("unpackRoom", ROOM_CALL(unpackRoom, unpack), "POST", "/bba01/unpackRoom", unpack,
        &ApiRes::staticMetaObject);
    // The rooms are deliberately unsorted: A102, A105, A101 must arrive in that order, so sorting
    // them on the way would fail.
    const QJsonObject merge{{"roomList", QJsonArray{"A102", "A105", "A101"}}};
    // The method speaks of a room, the path of a group: mergeGroup.
    row("mergeRoom", ROOM_CALL(mergeRoom, merge), "POST", "/bba01/mergeGroup", merge,
        &ApiRes::staticMetaObject);
    const QJsonObject addTime{{"roomNo", "A101"}, {"hours", 2}};
    row("restRoomAddTime", ROOM_CALL(restRoomAddTime, addTime), "POST", "/bba01/restRoomAddTime", addTime,
        &ApiRes::staticMetaObject);
    row("reSetRoomTime", ROOM_CALL(reSetRoomTime, room), "POST", "/bba01/reSetRoomTime", room,
        &ApiRes::staticMetaObject);
    const QJsonObject cancel{{"roomNo", "A101"}, {"authType", 2}};
    row("cancelRoom", ROOM_CALL(cancelRoom, cancel), "POST", "/bba01/cancelRoom", cancel,
        &ApiRes::staticMetaObject);
    // No caller fixes its keys: whatever it is given goes out.
    const QJsonObject split{{"roomNo", "A101"}, {"anything", QJsonArray{1, "two"}}};
    row("splitRoom", ROOM_CALL(splitRoom, split), "POST", "/bba01/splitRoom", split,
        &ApiRes::staticMetaObject);
    const QJsonObject setClean{{"id", "r-8801"}, {"staffNo", "0001"}, {"cleanFlg", 1}};
    row("setCleanRoom", ROOM_CALL(setCleanRoom, setClean), "POST", "/bba01/setCleanRoom", setClean,
        &ApiRes::staticMetaObject);
    // The method starts with a capital letter, the path does not.
    row("CancelGroup", ROOM_CALL(CancelGroup, room), "POST", "/bba01/cancelGroup", room,
        &ApiRes::staticMetaObject);
    const QJsonObject plans{{"roomNo", "A101"}, {"planType", 1}};
    // The path is getPlanList, and the fixture is named after it.
    row("getRoomPlanNew", ROOM_CALL(getRoomPlanNew, plans), "GET", "/bba01/getPlanList", plans,
        &GetPlanListNew::staticMetaObject, "bba01/getPlanList");
    row("getOccTypeList", ROOM_CALL0(getOccTypeList), "GET", "/bba01/getOccTypeList", QJsonObject(),
        &GetOccTypeList::staticMetaObject, "bba01/getOccTypeList");
    const QJsonObject addCards{{"roomNo", "A101"}, {"cards", QJsonArray{"0A1B2C3F", "0A1B2C40"}}};
    // This row and the one for leaveRoomNew are the POST calls here whose reply carries data, so
    // they have a result class and a fixture of their own.
    row("roomAddCard", ROOM_CALL(roomAddCard, addCards), "POST", "/bba01/roomAddCard", addCards,
        &RoomAddCard::staticMetaObject, "bba01/roomAddCard");
    // An empty search text is still sent: roomNo must be present as "" and not be dropped.
    const QJsonObject search{{"roomNo", ""}};
    row("getEmptyRoomList", ROOM_CALL(getEmptyRoomList, search), "GET", "/bba01/getEmptyRoomList", search,
        &GetEmptyRoomList::staticMetaObject, "bba01/getEmptyRoomList");
    const QJsonObject leave{{"roomNo", "A101"}, {"status", "12"}, {"cards", cards}, {"billCard", "0A1B2C3D"}};
    row("leaveRoomNew", ROOM_CALL(leaveRoomNew, leave), "POST", "/bba01/leaveRoom", leave,
        &LeaveRoomNew::staticMetaObject, "bba01/leaveRoom");
    const QJsonObject mergeable{{"roomNo", "A101"}, {"schRoomNo", ""}};
    // schRoomNo is empty but must go out as well, next to the room that is being merged.
    row("getCanMergeRoomList", ROOM_CALL(getCanMergeRoomList, mergeable), "GET", "/bba01/getCanMergeRoomList",
        mergeable, &GetCanMergeRoomList::staticMetaObject, "bba01/getCanMergeRoomList");
    row("getNearTime", ROOM_CALL0(getNearTime), "GET", "/bba01/getNearTime", QJsonObject(),
        &GetRoomNearTime::staticMetaObject, "bba01/getNearTime");
#undef ROOM_CALL
#undef ROOM_CALL0
}

void TestBba01Service::callsOnTheWire()
{
    // The row's own data is fetched inside checkCall, so no columns are read here.
    servicetest::checkCall(server);
}

void TestBba01Service::unreachableServer()
{
    // hasData is false for a class without a data property, for a null record and for an empty
    // list, so one check fits every row.
    servicetest::checkCallUnreachable([](ApiRes *res) { QVERIFY(!servicetest::hasData(res)); });
}

QTEST_MAIN(TestBba01Service)
#include "tst_bba01service.moc"
