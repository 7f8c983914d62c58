// The order and item service against the fake cloud server: every call's method, path, members
// and result class, the URL members of the help-call log, replies mapped, supervisor
// authorisation once for the whole batch, transport failures.
#include "dto/orders/AssessRecords.h"
#include "dto/orders/ItemRecords.h"
#include "dto/orders/OrderRecords.h"
#include "dto/orders/StockSalesRecords.h"
#include "dto/orders/WaitCallRecords.h"
#include "dto/staff/HelpCallLogRecords.h"
#include "net/ApiCall.h"
#include "services/Bca01Service.h"

#include "ServiceTable.h"

#include <QJsonArray>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {
// Keeps the keys in the order recorded, repeats included, and drops the values, so two requests
// can be compared by which URL members they carry and in what sequence, whatever their data holds.
QStringList queryKeys(const orvtest::RecordedRequest &request)
{
    QStringList keys;
    for (const auto &item : request.queryItems)
        keys << item.first;
    return keys;
}
}   // namespace

// The slots drive the service and then read back from the inherited server what was recorded
// there. The service is one shared instance, so what a slot changes in it would still be there for
// the next slot.
class TestBca01Service : public orvtest::ServiceFixture
{
    Q_OBJECT

private slots:
    void oneInstance();
    void callsOnTheWire_data();
    void callsOnTheWire();
    void departmentsSendOnlyIdentity();
    void callerMembersWin();
    void helpCallLogUrlMembers();
    void sameObjectToCardAndRoom();
    void repliesMapped();
    void supervisorAuthorisation();
    void unreachableServer();

private:
    // Borrowed, not owned, so nothing here deletes it. The initializer runs when the test object
    // is built, and QTEST_MAIN does that after creating the application object.
    Bca01Service *service = Bca01Service::getInstance();
};

void TestBca01Service::oneInstance()
{
    QCOMPARE(Bca01Service::getInstance(), service);
    // A parent would delete the instance along with itself and leave later getInstance callers
    // with a dangling pointer.
    QVERIFY(!service->parent());
}

// Qt runs this once, before the test function runs for each row. A row holds its name, the call to
// make, the expected verb, path and members, and the expected result class. The calls are only
// stored here; nothing is sent while the table is built.
void TestBca01Service::callsOnTheWire_data()
{
    servicetest::addCallColumns();
    // Used for the calls that are expected to yield the base result and no class of their own.
    const QMetaObject *plain = &ApiRes::staticMetaObject;
    // The macro's lambdas capture by copy. Naming the member inside them would capture this
    // instead, while a local copies the pointer itself.
    Bca01Service *s = service;
    const auto row = [](auto &&...args) { servicetest::addCall(args...); };
// Copying the JSON into the lambda matters because the objects below are gone when the row is run.
// The explicit return type turns the various result classes into one pointer type, so all rows
// have the same kind of call.
#define ORV_CALL(fn, json) [=]() -> ApiRes * { return s->fn(json); }

    const QJsonObject types{{"ver", 1}};
    // A GET whose members include an array, so its data cannot be flat name and value pairs. Most
    // rows pass one object both as the argument and as the expected members, which leaves no
    // second copy to keep in step.
    const QJsonObject items{{"departList", QJsonArray{"01", "03"}},
                            {"ver", 1},
                            {"onType", "T01"},
                            {"plu", "BH"},
                            {"barCode", "6901234567890"}};
    const QJsonObject tags{{"itemCode", "YL001"}};
    // The lock mode is a number in the two queries and the text "1" in the two saves below. Keep
    // the types as they are, since the same object states what is expected on the wire.
    const QJsonObject cardOrder{{"lockMode", 1}, {"cardUid", "0A0B0C0D"}, {"cardNo", "A1086"}};
    const QJsonObject roomOrder{{"lockMode", 1}, {"roomNo", "V208"}};
    // The deepest members in the table: the save holds a list of lines, a line holds a list of tag
    // groups, and a group holds its own list of tags, here G01 with W2.
    const QJsonObject line{{"itemCode", "YL001"},
                           {"departNo", "01"},
                           {"status", 1},
                           {"num", 2},
                           {"staffNo", "0001"},
                           {"tags", QJsonArray{QJsonObject{{"code", "G01"}, {"tags", QJsonArray{"W2"}}}}}};
    const QJsonObject cardSave{
        {"lockMode", "1"}, {"items", QJsonArray{line}}, {"isNormal", 1}, {"cardNo", "A1086"}};
    // Unlike the card save, the room save carries a mode and names its target by roomUid instead
    // of cardNo.
    const QJsonObject roomSave{{"lockMode", "1"},
                               {"items", QJsonArray{line}},
                               {"isNormal", 1},
                               {"mode", 1},
                               {"roomUid", "RO202612140003"}};
    const QJsonObject waitCall{{"hardCardNo", "A1086"}};
    const QJsonObject pos{{"posNo", "A01"}};
    const QJsonObject assess{
        {"hardCardId", "HC1733000000001086"},
        {"staffId", "1733000000000012"},
        {"hardOrderAssess",
         QJsonArray{QJsonObject{{"hardOrderId", "HO202612140001"}, {"assessInfoId", "AI01"}}}}};
    const QJsonObject assessQuery{{"cardUid", "0A0B0C0D"}, {"hardCardNo", "A1086"}};
    const QJsonObject reprint{{"orderId", "OD202612140011"}};
    // Mixes texts, whole numbers and a boolean in one query, so the row covers each of these types
    // in a GET.
    const QJsonObject sums{{"startTime", "2026-12-14 00:00:00"},
                           {"endTime", "2026-12-14 23:59:59"},
                           {"isOneItem", 0},
                           {"selectLocal", true},
                           {"type", 1},
                           {"orderType", 2},
                           {"departNo", "01"}};
    const QJsonObject stocks{{"departs", QJsonArray{"01", "03"}}, {"type", 0}};
    const QJsonObject key{{"key", "call:A01"}};

    row("getItemTypeList", ORV_CALL(getItemTypeList, types), "GET", "/bca01/getTypeList", types,
        &GetTypeList::staticMetaObject);
    row("getItemList", ORV_CALL(getItemList, items), "GET", "/bca01/getItemList", items,
        &GetItemList::staticMetaObject);
    row("getTagList", ORV_CALL(getTagList, tags), "GET", "/bca01/getTagList", tags,
        &GetTagList::staticMetaObject);
    row("getCardOrderInfo", ORV_CALL(getCardOrderInfo, cardOrder), "GET", "/bca01/getCardOrderInfo",
        cardOrder, &GetCardOrderInfo::staticMetaObject);
    // Method and path differ in name here: batchUpdateOrder posts to saveHandCardOrder, and the
    // room variant below posts to saveHisRoomOrder. Both expect the same result class,
    // BatchUpdateOrder.
    row("batchUpdateOrder", ORV_CALL(batchUpdateOrder, cardSave), "POST", "/bca01/saveHandCardOrder",
        cardSave, &BatchUpdateOrder::staticMetaObject);
    row("batchUpdateRoomOrder", ORV_CALL(batchUpdateRoomOrder, roomSave), "POST", "/bca01/saveHisRoomOrder",
        roomSave, &BatchUpdateOrder::staticMetaObject);
    row("addWaitCallInfos", ORV_CALL(addWaitCallInfos, waitCall), "POST", "/bca01/addWaitCallInfos", waitCall,
        plain);
    // The path is a literal with the same spelling as the method, so changing the spelling on one
    // side only makes this row fail.
    row("cacelWaitCall", ORV_CALL(cacelWaitCall, waitCall), "POST", "/bca01/cacelWaitCall", waitCall, plain);
    row("crossCallInfo", ORV_CALL(crossCallInfo, waitCall), "POST", "/bca01/crossCallInfo", waitCall, plain);
    row("repeatCallInfo", ORV_CALL(repeatCallInfo, waitCall), "POST", "/bca01/repeatCallInfo", waitCall,
        plain);
    row("callNextHardCards", ORV_CALL(callNextHardCards, waitCall), "POST", "/bca01/callNextHardCards",
        waitCall, plain);
    row("startServerCallInfo", ORV_CALL(startServerCallInfo, pos), "POST", "/bca01/startServerCallInfo", pos,
        plain);
    row("assessHardCardOrders", ORV_CALL(assessHardCardOrders, assess), "POST", "/bca01/assessHardCardOrders",
        assess, plain);
    row("getHardCardCallList", ORV_CALL(getHardCardCallList, waitCall), "GET", "/bca01/getHardCardCallList",
        waitCall, &GetHardCardCallList::staticMetaObject);
    row("getMqttCallInfoDataByKey", ORV_CALL(getMqttCallInfoDataByKey, key), "GET",
        "/bca01/getMqttCallInfoDataByKey", key, &GetMqttCallInfoDataByKey::staticMetaObject);
    // The one wait-call change in the table with a result class of its own; its neighbours expect
    // the plain result.
    row("completeWaitCall", ORV_CALL(completeWaitCall, waitCall), "POST", "/bca01/completeWaitCall", waitCall,
        &CompleteWaitCall::staticMetaObject);
    row("getHardCardAssessOrders", ORV_CALL(getHardCardAssessOrders, assessQuery), "GET",
        "/bca01/getHardCardAssessOrders", assessQuery, &GetHardCardAssessOrders::staticMetaObject);
    row("getRePrintOrderList", ORV_CALL(getRePrintOrderList, reprint), "GET", "/bca01/getRePrintOrderList",
        reprint, &GetRePrintOrderList::staticMetaObject);
    // The path is getSellSumList, not the method's own name.
    row("getSumList", ORV_CALL(getSumList, sums), "GET", "/bca01/getSellSumList", sums,
        &GetSumList::staticMetaObject);
    // Written out because the method takes a second argument, the extra URL members, which the
    // macro cannot pass. The map is empty here; helpCallLogUrlMembers covers filled ones.
    row(
        "getHelpCallBashApiLogPageList",
        [=]() -> ApiRes * { return s->getHelpCallBashApiLogPageList(waitCall, {}); }, "GET",
        "/bca01/getHelpCallBashApiLogPageList", waitCall, &GetHelpCallBashApiLogPageList::staticMetaObject);
    // The method takes no data, so the row expects no members from the caller. What is sent all
    // the same is checked in departmentsSendOnlyIdentity.
    row(
        "getDepartments", [=]() -> ApiRes * { return s->getDepartments(); }, "GET",
        "/bca01/getDepartments", QJsonObject(), &GetDepartment::staticMetaObject);
    row("getHisRoomOrderInfo", ORV_CALL(getHisRoomOrderInfo, roomOrder), "GET", "/bca01/getHisRoomOrderInfo",
        roomOrder, &GetRoomOrderInfo::staticMetaObject);
    row("getDepartStocks", ORV_CALL(getDepartStocks, stocks), "GET", "/bca01/getDepartStocks", stocks,
        &GetDepartStocks::staticMetaObject);
#undef ORV_CALL
}

// Runs once for each row of the table above. Fetching the row, making the call and comparing are
// all left to the shared helper, which needs the server to see what arrived.
void TestBca01Service::callsOnTheWire()
{
    servicetest::checkCall(server);
}

void TestBca01Service::departmentsSendOnlyIdentity()
{
    orv::ResultPtr<GetDepartment> res(service->getDepartments());
    // Compares the whole object, so a member too many fails just as a missing one does.
    QCOMPARE(server.lastRequest().jsonData(),
             QJsonObject({{"appid", "APP01"}, {"deviceNo", "D07"}, {"operCode", ""}}));
}

void TestBca01Service::callerMembersWin()
{
    // Gives all three identity members values other than the usual APP01 and D07. Since the sent
    // object must equal this one exactly, an identity filled in over the caller's would show up at
    // once.
    const QJsonObject data{{"appid", "OTHER"}, {"deviceNo", "D99"}, {"operCode", "0009"}, {"ver", 1}};
    orv::ResultPtr<GetTypeList> res(service->getItemTypeList(data));
    QCOMPARE(server.lastRequest().jsonData(), data);
}

// The log's extra URL members arrive as given, also a value holding the URL's own separators.
void TestBca01Service::helpCallLogUrlMembers()
{
    // An ordinary GET supplies the list of URL members that calls have in common. Taking it from a
    // real request keeps the test valid when that common set changes.
    orv::ResultPtr<GetTypeList> plainGet(service->getItemTypeList({{"ver", 1}}));
    const QStringList plainKeys = queryKeys(server.lastRequest());

    // An empty map must leave the URL with exactly the common members, in the same order.
    orv::ResultPtr<GetHelpCallBashApiLogPageList> noParams(
        service->getHelpCallBashApiLogPageList({{"hardCardNo", "A1086"}}, {}));
    QCOMPARE(queryKeys(server.lastRequest()), plainKeys);

    // QMap iterates by key, so these entries, written as pageSize, filter, pageNum, come out as
    // filter, pageNum, pageSize. The order checks at the end rely on this.
    const QMap<QString, QString> params{{"pageSize", "20"}, {"filter", "a&b=c"}, {"pageNum", "2"}};
    orv::ResultPtr<GetHelpCallBashApiLogPageList> paged(
        service->getHelpCallBashApiLogPageList({{"hardCardNo", "A1086"}}, params));
    const orvtest::RecordedRequest request = server.lastRequest();
    // The data still travels as JSON beside the extra members and is not mixed with them.
    QCOMPARE(request.jsonData().value("hardCardNo").toString(), QStringLiteral("A1086"));
    QCOMPARE(request.queryValue("filter"), QStringLiteral("a&b=c"));
    QCOMPARE(request.queryValue("pageNum"), QStringLiteral("2"));
    QCOMPARE(request.queryValue("pageSize"), QStringLiteral("20"));
    // Without escaping, a&b=c would be read as filter=a followed by a separate member b=c. The
    // filter check above catches the cut value, and this one catches the stray member.
    QVERIFY(!request.hasQuery("b"));
    // In key order, after the data and before any signature.
    const QStringList keys = queryKeys(request);
    QVERIFY(keys.indexOf("data") < keys.indexOf("filter"));
    QVERIFY(keys.indexOf("filter") < keys.indexOf("pageNum"));
    QVERIFY(keys.indexOf("pageNum") < keys.indexOf("pageSize"));
}

void TestBca01Service::sameObjectToCardAndRoom()
{
    const QJsonObject query{{"lockMode", 1}, {"cardNo", "A1086"}, {"roomNo", "V208"}};
    // QJsonObject is implicitly shared and detaches on writing, so this copy keeps the original
    // content whatever happens to the other.
    const QJsonObject before = query;
    orv::ResultPtr<GetCardOrderInfo> card(service->getCardOrderInfo(query));
    orv::ResultPtr<GetRoomOrderInfo> room(service->getHisRoomOrderInfo(query));
    QCOMPARE(query, before);
    const QList<orvtest::RecordedRequest> sent = server.requests();
    // Also guards the at() calls below, because a failed QCOMPARE leaves the slot.
    QCOMPARE(sent.size(), 2);
    orvtest::checkWire(sent.at(0), "GET", "/bca01/getCardOrderInfo", query);
    orvtest::checkWire(sent.at(1), "GET", "/bca01/getHisRoomOrderInfo", query);
    // Both calls send the full set of members: the card query keeps roomNo and the room query
    // keeps cardNo.
    QCOMPARE(sent.at(0).jsonData(), sent.at(1).jsonData());
}

// Routes are set before the first call, one canned reply for each path. The checks then pick
// values from different depths of the replies: nested objects, lists, and lists within lists.
void TestBca01Service::repliesMapped()
{
    server.routeApi("GET", "/bca01/getCardOrderInfo", FakeReply::fixture("bca01/getCardOrderInfo"));
    server.routeApi("POST", "/bca01/saveHisRoomOrder", FakeReply::fixture("bca01/saveHisRoomOrder"));
    server.routeApi("GET", "/bca01/getSellSumList", FakeReply::fixture("bca01/getSellSumList"));
    server.routeApi("GET", "/bca01/getHardCardAssessOrders",
                    FakeReply::fixture("bca01/getHardCardAssessOrders"));
    server.routeApi("GET", "/bca01/getDepartStocks", FakeReply::fixture("bca01/getDepartStocks"));

    orv::ResultPtr<GetCardOrderInfo> card(service->getCardOrderInfo({{"cardNo", "A1086"}}));
    // Must come before the reads below, which go through both pointers. A failed QVERIFY returns
    // from the slot instead of crashing.
    QVERIFY(card->data() && card->data()->cardInfo());
    QCOMPARE(card->data()->cardInfo()->status(), QStringLiteral("1"));
    QCOMPARE(card->data()->orderList().size(), 3);

    orv::ResultPtr<BatchUpdateOrder> saved(service->batchUpdateRoomOrder({{"mode", 1}}));
    QCOMPARE(saved->msg(), QStringLiteral("保存成功"));
    QVERIFY(saved->data());
    QCOMPARE(saved->data()->orderArea(), QStringLiteral("客房部"));
    // The request said mode 1 and the reply says 2, so this value can only have come from the
    // reply.
    QCOMPARE(saved->data()->mode(), 2);

    orv::ResultPtr<GetSumList> sums(service->getSumList({{"type", 1}}));
    QCOMPARE(sums->data().size(), 2);
    // Walks three levels: the second group, its first parent entry, and the second line in that.
    // The size check above makes at(1) valid on the outer list.
    QCOMPARE(sums->data().at(1)->parentList().first()->list().at(1)->amount(), 4.5);

    orv::ResultPtr<GetHardCardAssessOrders> assess(
        service->getHardCardAssessOrders({{"hardCardNo", "A1086"}}));
    QVERIFY(assess->data() && assess->data()->staffUserInfo());
    QCOMPARE(assess->data()->staffUserInfo()->id(), QStringLiteral("1733000000000012"));
    QCOMPARE(assess->data()->assessInfos().size(), 3);

    orv::ResultPtr<GetDepartStocks> stocks(
        service->getDepartStocks({{"departs", QJsonArray{"01"}}, {"type", 1}}));
    // A stock figure may be negative and fractional; reading it as an unsigned or whole number
    // would lose the -0.5.
    QCOMPARE(stocks->data().first()->list().first()->num(), -0.5);
}

// One round for the batch: the server asks for a supervisor, the call is repeated on the
// supervisor's behalf and the result names them.
void TestBca01Service::supervisorAuthorisation()
{
    // The full path is used three times: to queue the refusal, to set the lasting reply and to
    // pick out the recorded requests afterwards.
    const QString path = FakeCloudServer::api("/bca01/saveHandCardOrder");
    // The queued reply answers the first request only. The repeat then gets the routed fixture, so
    // the sequence is code 1021 first and the saved order second.
    server.enqueue("POST", path, FakeReply::json(R"({"code":"1021","msg":"需要授权"})"));
    server.route("POST", path, FakeReply::fixture("bca01/saveHandCardOrder"));
    orvtest::ScriptedAuth auth;
    // The script must be in place before the call, since the answer is needed while the call is
    // running. S01 comes back as the authId and the last text as the authName.
    auth.expect({QStringLiteral("S01"), QStringLiteral("0009"), QStringLiteral("王经理")});

    const QJsonObject save{{"lockMode", "1"}, {"cardNo", "A1086"}, {"items", QJsonArray()}};
    orv::ResultPtr<BatchUpdateOrder> res(service->batchUpdateOrder(save));
    // Proves that the scripted answer was used; without it, a call that never asked could still
    // look successful.
    QVERIFY(auth.done());
    QCOMPARE(res->code(), orv::ResultCode::Ok);
    QCOMPARE(res->authId(), QStringLiteral("S01"));
    QCOMPARE(res->authName(), QStringLiteral("王经理"));
    QVERIFY(res->data());
    QCOMPARE(res->data()->roomNo(), QStringLiteral("V208"));

    const QList<orvtest::RecordedRequest> sent = server.requests(path);
    QCOMPARE(sent.size(), 2);
    // The first attempt must not name an authoriser; only the repeat does.
    QVERIFY(!sent.at(0).jsonData().contains("authOperater"));
    // The repeat is expected to carry the original members unchanged plus authOperater, here S01,
    // so the whole batch is sent again and not just a part of it.
    QJsonObject repeated = save;
    repeated.insert("authOperater", "S01");
    orvtest::checkWire(sent.at(1), "POST", "/bca01/saveHandCardOrder", repeated);
}

void TestBca01Service::unreachableServer()
{
    // Has to be alive for both calls below, so it is declared first and lasts to the end of the
    // slot.
    orvtest::UnreachableApi down;

    orv::ResultPtr<GetItemList> get(service->getItemList({{"ver", 1}}));
    orvtest::checkTransportFailure(get.reply(), "GET");
    // With no reply, a result that holds a list gives an empty one, which callers can loop over
    // without a check.
    QVERIFY(get->data().isEmpty());

    orv::ResultPtr<BatchUpdateOrder> post(service->batchUpdateOrder({{"cardNo", "A1086"}}));
    orvtest::checkTransportFailure(post.reply(), "POST");
    // A result that holds a single object gives null instead, so callers must test data() before
    // using it.
    QVERIFY(!post->data());
}

// Creates the application and runs the private slots in the order they are declared. The moc
// include after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestBca01Service)
#include "tst_bca01service.moc"
