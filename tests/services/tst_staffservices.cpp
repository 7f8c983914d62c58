// The staff, service-clock and staff-call services against the fake cloud server: each call's
// method, path, members and result class, replies mapped, one instance each, transport failures.
#include "dto/staff/ServiceItemRecords.h"
#include "dto/staff/StaffRecords.h"
#include "dto/staff/SysCodeRecords.h"
#include "net/ApiCall.h"
#include "services/Bda02Service.h"
#include "services/Bea01Service.h"
#include "services/Caa04Service.h"
#include "services/HttpUtils.h"

#include "ServiceTable.h"

#include <QJsonArray>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

using servicetest::addCalls;

// Covers several services at once, so it keeps no service pointer as a member; the slots fetch the
// shared instances where they need them.
class TestStaffServices : public orvtest::ServiceFixture
{
    Q_OBJECT

private slots:
    void oneInstanceEach();
    void callsOnTheWire_data();
    void callsOnTheWire();
    void emptyDataSendsOnlyIdentity();
    void repliesMapped();
    void lockReleaseKeepsTextsAndEmptyLists();
    void unusedHooksSendNothing();
    void unreachableServer();
};

void TestStaffServices::oneInstanceEach()
{
    // Racing first uses are tests/common/tst_singleton's; here each service is one instance.
    Bda02Service *clock = Bda02Service::getInstance();
    QCOMPARE(Bda02Service::getInstance(), clock);
    QCOMPARE(Bea01Service::getInstance(), Bea01Service::getInstance());
    QCOMPARE(Caa04Service::getInstance(), Caa04Service::getInstance());
    QCOMPARE(HttpUtils::getInstance(), HttpUtils::getInstance());
    QCOMPARE(ServicesRegister::getInstance(), ServicesRegister::getInstance());
    // The instances must have no parent, because a parent would delete them when it is destroyed,
    // while other code still holds the pointers.
    QVERIFY(!clock->parent() && !Bea01Service::getInstance()->parent()
            && !Caa04Service::getInstance()->parent());
}

// Builds one table from three lists, one for each service. An entry gives the row name, the call,
// the verb, the path, the expected members and the expected result class. The lambdas copy the
// JSON they use, because they run after this function has returned.
void TestStaffServices::callsOnTheWire_data()
{
    servicetest::addCallColumns();

    Bda02Service *clock = Bda02Service::getInstance();
    // For calls that are expected to yield only the base result, with no class of their own.
    const QMetaObject *plain = &ApiRes::staticMetaObject;
    const QJsonObject start{{"staffNo", "3012"}, {"itemCode", "JS001"}, {"cardNo", "A1086"},
                            {"pzMode", "1"},     {"roomNo", "V208"},    {"pushNo", "0007"}};
    // A copy of the start data without pushNo, so the two ways of starting differ in exactly that
    // member. Removing it from the copy leaves the original, used by the first row, as it was.
    QJsonObject booked = start;
    booked.remove("pushNo");
    const QJsonObject add{{"staffNo", "3012"}, {"itemCode", "JS002"}, {"num", 2}};
    const QJsonObject card{{"staffNo", "3012"}, {"cardNo", "A1090"}};
    const QJsonObject change{{"orderId", "HO202612140001"}, {"itemCode", "JS003"}, {"staffNo", "3012"}};
    const QJsonObject type{{"newType", "3"}, {"staffNo", "3012"}};
    const QJsonObject refund{{"staffNo", "3012"}, {"orderId", "HO202612140002"}};
    // Here the staff member is named by staffId, while most of the other objects use staffNo; the
    // two are separate members with different values.
    const QJsonObject work{{"staffId", "1733000000000012"}, {"serverStatus", 1}};
    const QJsonObject staff{{"staffNo", "3012"}};
    const QJsonObject staffId{{"staffId", "1733000000000012"}};
    const QJsonObject assign{{"itemNo", "JS001"}, {"status", 0}};
    // Paths do not follow the class and method names throughout. Bda02Service sends to /bda01,
    // startServerWithoutOrder goes to dirStartServer, and chgAssignType goes to changeAssignType.
    // The literals below state what must be on the wire, so renaming a method must not change
    // them.
    addCalls({
        {"dirStartServer", [=] { return clock->startServerWithoutOrder(start); }, "POST",
         "/bda01/dirStartServer", start, plain},
        {"startServer", [=] { return clock->startServer(booked); }, "POST", "/bda01/startServer", booked,
         plain},
        {"addServer", [=] { return clock->addServer(add); }, "POST", "/bda01/addServer", add, plain},
        {"changeCard", [=] { return clock->changeCard(card); }, "POST", "/bda01/changeCard", card, plain},
        {"changeServer", [=] { return clock->changeServer(change); }, "POST", "/bda01/changeServer", change,
         plain},
        {"chgAssignType", [=] { return clock->chgAssignType(type); }, "POST", "/bda01/changeAssignType", type,
         plain},
        {"chargeBack", [=] { return clock->chargeBack(refund); }, "POST", "/bda01/chargeBack", refund, plain},
        {"updateStaffWorkStatus", [=] { return clock->updateStaffWorkStatus(work); }, "POST",
         "/bda01/updateStaffWorkStatus", work, plain},
        {"endServer", [=] { return clock->endServer(staff); }, "POST", "/bda01/endServer", staff,
         &EndServer::staticMetaObject},
        {"getStaffInfo", [=] { return clock->getStaffInfo(staff); }, "GET", "/bda01/getStaffInfo", staff,
         &GetStaffInfo::staticMetaObject},
        {"getStaffWorkInfo", [=] { return clock->getStaffWorkInfo(staffId); }, "GET",
         "/bda01/getStaffWorkInfo", staffId, &GetStaffWorkInfo::staticMetaObject},
        {"getStaffItemList", [=] { return clock->getStaffItemList(staff); }, "GET", "/bda01/getStaffItemList",
         staff, &GetStaffItemList::staticMetaObject},
        {"getCanAssignStaffList", [=] { return clock->getCanAssignStaffList(assign); }, "GET",
         "/bda01/getCanAssignStaffList", assign, &GetCanAssignStaffList::staticMetaObject},
    });

    Bea01Service *staffModule = Bea01Service::getInstance();
    const QJsonObject codes{{"code", "0049"}};
    // Releases cards and rooms in one call, each as a list. The case where one list is empty has
    // its own slot, lockReleaseKeepsTextsAndEmptyLists.
    const QJsonObject lock{
        {"lockMode", "1"}, {"cardList", QJsonArray{"A1086"}}, {"roomList", QJsonArray{"V208"}}};
    const QJsonObject query{{"staffNo", "3012"}};
    // The last entry goes through HttpUtils instead of Bea01Service. It must send the same request
    // and yield the same result class as getStaffList, so both rows share the query and the path.
    addCalls({
        {"getSysCode", [=] { return staffModule->getSysCode(codes); }, "GET", "/bea01/getSysCode", codes,
         &GetSysCode::staticMetaObject},
        {"cancelLock", [=] { return staffModule->cancelLock(lock); }, "POST", "/bea01/cancelLock", lock,
         plain},
        {"getStaffList", [=] { return staffModule->getStaffList(query); }, "GET", "/bea01/getStaffList",
         query, &GetStaffList::staticMetaObject},
        {"getStaffList1", [=] { return HttpUtils::getInstance()->getStaffList1(query); }, "GET",
         "/bea01/getStaffList", query, &GetStaffList::staticMetaObject},
    });

    const QJsonObject call{{"roomId", "R0208"}, {"contId", "C12"}, {"num", 2}};
    // This lambda fetches the instance when the row runs, whereas the ones above copied a pointer
    // taken while the table was built. With a single instance both come to the same.
    addCalls({
        {"callStaff", [=] { return Caa04Service::getInstance()->callStaff(call); }, "POST",
         "/caa04/callStaff", call, plain},
    });
}

// Called once for each row; the helper reads the row, makes the call and compares it with what the
// server recorded.
void TestStaffServices::callsOnTheWire()
{
    servicetest::checkCall(server);
}

void TestStaffServices::emptyDataSendsOnlyIdentity()
{
    // Held as the base result because only the request is of interest here, not the staff items in
    // the reply.
    orv::ResultPtr<ApiRes> res(Bda02Service::getInstance()->getStaffItemList(QJsonObject()));
    // Equality on the whole object shows that an empty argument adds nothing and does not suppress
    // the identity members either.
    QCOMPARE(server.lastRequest().jsonData(),
             QJsonObject({{"appid", "APP01"}, {"deviceNo", "D07"}, {"operCode", ""}}));
}

// Sets the replies first, then reads back a few values from each. The pointer and size checks come
// before the reads that depend on them, since a failed check leaves the slot.
void TestStaffServices::repliesMapped()
{
    server.routeApi("GET", "/bda01/getStaffInfo", FakeReply::fixture("bda01/getStaffInfo"));
    server.routeApi("GET", "/bda01/getStaffWorkInfo", FakeReply::fixture("bda01/getStaffWorkInfo"));
    server.routeApi("POST", "/bda01/endServer", FakeReply::fixture("bda01/endServer"));
    server.routeApi("GET", "/bea01/getStaffList", FakeReply::fixture("bea01/getStaffList"));
    server.routeApi("GET", "/bea01/getSysCode", FakeReply::fixture("bea01/getSysCode"));

    Bda02Service *clock = Bda02Service::getInstance();
    orv::ResultPtr<GetStaffInfo> info(clock->getStaffInfo({{"staffNo", "3012"}}));
    QVERIFY(info->data() && info->data()->staffInfo());
    QCOMPARE(info->data()->staffInfo()->name(), QStringLiteral("李娜"));
    QCOMPARE(info->data()->serverItem().size(), 2);

    orv::ResultPtr<GetStaffWorkInfo> work(clock->getStaffWorkInfo({{"staffId", "1733000000000012"}}));
    QVERIFY(work->data());
    QCOMPARE(work->data()->serverStatus(), 1);

    orv::ResultPtr<EndServer> end(clock->endServer({{"staffNo", "3012"}}));
    QCOMPARE(end->msg(), QStringLiteral("下钟成功"));
    QVERIFY(end->data());
    // The surplus may be negative, and -12 must come through with its sign.
    QCOMPARE(end->data()->surplus(), -12);
    QCOMPARE(end->data()->list().at(1)->pzModeVal(), QStringLiteral("捡钟"));

    orv::ResultPtr<GetStaffList> staff(Bea01Service::getInstance()->getStaffList({{"staffNo", "3012"}}));
    QCOMPARE(staff->data().size(), 3);
    QCOMPARE(staff->data().at(1)->staffName(), QStringLiteral("李娜"));

    orv::ResultPtr<GetSysCode> codes(Bea01Service::getInstance()->getSysCode({{"code", "0049"}}));
    // Checked before at(2) below, which needs at least three entries.
    QCOMPARE(codes->data().size(), 3);
    QCOMPARE(codes->data().at(2)->name(), QStringLiteral("贵宾预留"));

    // A refused stop: the server's code and message, no summary.
    server.routeApi("POST", "/bda01/endServer", FakeReply::json(R"({"code":"2001","msg":"技师未上钟"})"));
    orv::ResultPtr<EndServer> refused(clock->endServer({{"staffNo", "3012"}}));
    QCOMPARE(refused->code(), QStringLiteral("2001"));
    QCOMPARE(refused->msg(), QStringLiteral("技师未上钟"));
    // The earlier success had a summary, so null here shows that a refusal does not leave an empty
    // object behind. Callers have to test data() before reading it.
    QVERIFY(!refused->data());
}

void TestStaffServices::lockReleaseKeepsTextsAndEmptyLists()
{
    // Only a hand card loaded: an empty room list, and the lock mode as the text "1".
    const QJsonObject lock{{"lockMode", "1"}, {"cardList", QJsonArray{"A1086"}}, {"roomList", QJsonArray()}};
    orv::ResultPtr<ApiRes> res(Bea01Service::getInstance()->cancelLock(lock));
    const QJsonObject sent = server.lastRequest().jsonData();
    // Reading the value as text would not be enough to tell the two apart at a glance; this fails
    // if the "1" was turned into the number 1 on the way.
    QVERIFY(sent.value("lockMode").isString());
    // A missing member would read as undefined and a dropped value as null, and neither equals an
    // empty array. The empty list therefore has to be sent as such.
    QCOMPARE(sent.value("roomList"), QJsonValue(QJsonArray()));
    QCOMPARE(sent.value("cardList"), QJsonValue(QJsonArray{"A1086"}));
}

// Calls each hook with a handler that would leave a trace, then checks both sides: the handler was
// not run and the server saw no request.
void TestStaffServices::unusedHooksSendNothing()
{
    bool called = false;
    const HttpUtils::Handler handler = [&](QByteArray, HttpUtils *) { called = true; };
    // Uses a path that getStaffList really requests, so a request sent from here would be an
    // ordinary one for the server.
    HttpUtils::getInstance()->get(QStringLiteral("/bea01/getStaffList"), handler);
    HttpUtils::getInstance()->registerApi(QStringLiteral("x"), handler);
    HttpUtils::getInstance()->testApi(handler);
    ServicesRegister::getInstance()->init();
    // Gives work that was queued instead of done at once a chance to run, so a late callback would
    // be noticed before the checks.
    QCoreApplication::processEvents();
    QVERIFY(!called);
    QCOMPARE(server.requestCount(), 0);
}

void TestStaffServices::unreachableServer()
{
    // Stays in force until the slot ends, so it must be declared before the three calls.
    orvtest::UnreachableApi down;

    orv::ResultPtr<GetStaffInfo> get(Bda02Service::getInstance()->getStaffInfo({{"staffNo", "3012"}}));
    orvtest::checkTransportFailure(get.reply(), "GET");
    // With no reply there is no object to read, so both the GET above and the POST below leave
    // data() null.
    QVERIFY(!get->data());

    orv::ResultPtr<EndServer> post(Bda02Service::getInstance()->endServer({{"staffNo", "3012"}}));
    orvtest::checkTransportFailure(post.reply(), "POST");
    QVERIFY(!post->data());

    orv::ResultPtr<ApiRes> call(Caa04Service::getInstance()->callStaff({{"roomId", "R1"}}));
    // This call has only the base result, so the code is all there is to check.
    QCOMPARE(call->code(), orv::ResultCode::RequestFailed);
}

// Supplies main and runs the slots in declaration order. The moc include must follow, as the
// Q_OBJECT class lives in this source file.
QTEST_MAIN(TestStaffServices)
#include "tst_staffservices.moc"
