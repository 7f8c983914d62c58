// The room dialogs' view models and the hand-card entry against the fake cloud server: the
// actions a room's state and the operator's rights allow, what each operation sends, and how
// failures and replies without a record end.
#include "RoomReplies.h"
#include "ServiceTestKit.h"
#include "dto/system/SysConfig1Dto.h"
#include "modules/module1/HandCardEntry.h"
#include "modules/module1/OpenRoomVm.h"
#include "modules/module1/PickListModels.h"
#include "modules/module1/RoomDetailVm.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

using roomfx::failed;
using roomfx::ok;

// Paths are kept without the "/api" prefix, as routeApi takes them. FakeCloudServer::api() adds it
// for looking up a recorded request, and paths() strips it.
const QString kDetail = QStringLiteral("/bba01/getRoomDetail");
const QString kCardInfo = QStringLiteral("/baa01/getHardCardInfo");
const QString kSaveCard = QStringLiteral("/baa01/saveHandCard");

// Used where the room's state alone should decide the menu. Rows about a single right pass a
// shorter list instead.
const QStringList kAllRoomRights{"990300", "990301", "990302", "990303", "990304", "990305", "990306", "990307",
                                 "990308", "990309", "990310", "990311", "990312", "990313", "990314"};

// Builds a complete record, then lets the caller replace fields by key, as insert overwrites an
// existing value. For example, detail("0", {{"roomNo", "101"}}) is a vacant room 101 with the
// other fields unchanged.
QJsonObject detail(const QString &status, const QJsonObject &more = {})
{
    QJsonObject d{{"roomNo", "102"},
                  {"roomName", "足疗双人间"},
                  {"status", status},
                  {"statusVal", "按摩房"},
                  {"screenName", "一楼"},
                  {"planName", "休息厅 2小时"},
                  {"groupId", ""},
                  {"groupRoom", ""},
                  {"remark", "靠窗"},
                  {"hours", 2},
                  {"openMins", 75},
                  {"surplus", 45},
                  {"startTime", "2026-12-14 15:00:00"},
                  {"staffNo", "0001"},
                  {"staffName", "林经理"},
                  {"cardList", QJsonArray{QJsonObject{{"cardNo", "0003"}}, QJsonObject{{"cardNo", "A0004"}}}}};
    for (auto it = more.begin(); it != more.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

// Reads the rows through the model's roles, as a view would, and keeps their order, so comparing
// the result checks the sequence too.
QStringList menuCodes(const MenuModel &menu)
{
    QStringList codes;
    for (int i = 0; i < menu.rowCount(); ++i)
        codes << orvtest::roleValue(menu, i, "code").toString();
    return codes;
}

QStringList menuNames(const MenuModel &menu)
{
    QStringList names;
    for (int i = 0; i < menu.rowCount(); ++i)
        names << orvtest::roleValue(menu, i, "name").toString();
    return names;
}

// Lists the requests in the order recorded. Comparing the whole list shows both that the expected
// calls were made and that no extra one was.
QStringList paths(const FakeCloudServer &server)
{
    QStringList out;
    for (const orvtest::RecordedRequest &r : server.requests())
        out << r.path.mid(4);   // without "/api"
    return out;
}

QStringList cardNos(const CardListModel &cards)
{
    QStringList out;
    for (const card_struct &c : cards.getAll())
        out << c.cardNo;
    return out;
}

// A page view model as far as the entry needs one: it owns the card lists and the entry.
class CardPage : public QObject
{
public:
    CardListModel cards;
    CardListModel oldCards;
    // The entry reads the free-box setting when it is constructed, as venueSettings shows, so
    // setFreeBox has to run before a CardPage is made.
    HandCardEntry entry{this};
};

} // namespace

// A test routes the server's replies first, then calls a view model and checks its result, its
// toasts and the recorded requests. Rights and configuration live in the global GlobalConfig, so
// they are set anew around each test.
class TestRoomDialogVms : public orvtest::ServiceFixture
{
    Q_OBJECT

    std::unique_ptr<SysConfig1Dto> m_config;

    // Replaces the whole set, so rights given by an earlier call do not linger.
    void setRights(const QStringList &codes) { GlobalConfig::getInstance()->replacePermissions(codes); }

    // GlobalConfig gets a raw pointer while m_config stays the owner. The object must therefore
    // outlive its use there, until the pointer is replaced or set to null.
    void setFreeBox(bool on)
    {
        m_config.reset(new SysConfig1Dto);
        m_config->setIs_open_free_box_when_open_room(on ? 1 : 0);
        GlobalConfig::getInstance()->setSysConfig1(m_config.get());
    }

private slots:
    void init()
    {
        orvtest::resetServer(server);
        setRights(kAllRoomRights);
        // The global pointer is cleared before the object it points to is freed in the next step.
        GlobalConfig::getInstance()->setSysConfig1(nullptr);
        m_config.reset();
    }

    // Runs after a failed test as well, so GlobalConfig does not keep a pointer to an object that
    // this class frees.
    void cleanup() { GlobalConfig::getInstance()->setSysConfig1(nullptr); }

    // --- open-room dialog -----------------------------------------------------------------

    void openRoomMenu_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("vacant, all four") << "0" << kAllRoomRights
                                          << QStringList{"开按摩房", "开休息房", "特殊占用", "转清扫房"};
        // These three rights open nothing in a vacant room, although 990304 does in an occupied
        // one. The state is weighed together with the right.
        QTest::newRow("vacant, none") << "0" << QStringList{"990302", "990304", "990305"} << QStringList();
        QTest::newRow("vacant, rest and clean") << "0" << QStringList{"990314", "990301"}
                                                << QStringList{"开休息房", "转清扫房"};
        QTest::newRow("occupied, 990304") << "6" << QStringList{"990304"} << QStringList{"特殊占用"};
        QTest::newRow("occupied, not 990304") << "6" << QStringList{"990300", "990303"} << QStringList();
        // A room being cleaned gives an empty menu even with full rights, and the test still
        // expects init to succeed.
        QTest::newRow("being cleaned") << "10" << kAllRoomRights << QStringList();
    }
    void openRoomMenu()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, names);
        setRights(rights);
        server.routeApi("GET", kDetail, ok(detail(status, {{"roomNo", "101"}})));
        OpenRoomVm vm;
        orvtest::ScriptedToasts toasts;
        // An empty menu is no failure: init must return true for the rows without actions too.
        QVERIFY(vm.init(QStringLiteral("101")));
        QCOMPARE(server.lastRequest(FakeCloudServer::api(kDetail)).jsonData().value("roomNo").toString(),
                 QStringLiteral("101"));
        QCOMPARE(menuNames(*vm.pMenuModel()), names);
        QCOMPARE(vm.roomId(), QStringLiteral("101"));
        QCOMPARE(vm.roomNo(), QStringLiteral("101"));
        QCOMPARE(vm.floorName(), QStringLiteral("一楼"));
        QCOMPARE(vm.typeName(), QStringLiteral("足疗双人间"));
        // No toast was scripted, so this checks that a successful load stays silent.
        QVERIFY(toasts.done());
        // Row 0 exists only where the row expects a name, hence the second condition. The occupied
        // state keeps the code OCCUPY_ROOM and is told apart by its text colour.
        if (status == QLatin1String("6") && !names.isEmpty()) {
            QCOMPARE(orvtest::roleValue(*vm.pMenuModel(), 0, "code").toString(), QStringLiteral("OCCUPY_ROOM"));
            QCOMPARE(orvtest::roleValue(*vm.pMenuModel(), 0, "foreColor").toString(), QStringLiteral("#6A6969"));
        }
        // Texts and menu both come from the single detail query.
        QCOMPARE(server.requestCount(), 1);
    }

    void openRoomFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        // A code other than 0 shows the server's own message. In the two rows below the code is 0
        // but there is no record, which fails without a toast; an empty toast column stands for
        // that.
        QTest::newRow("refused") << QByteArray(R"({"code":"1064","msg":"房间101不存在"})") << "房间101不存在";
        QTest::newRow("no detail") << QByteArray(R"({"code":"0","msg":"ok","data":null})") << "";
        QTest::newRow("no data key") << QByteArray(R"({"code":"0","msg":"ok"})") << "";
    }
    void openRoomFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        server.routeApi("GET", kDetail, FakeReply::json(reply));
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));
        OpenRoomVm vm;
        QVERIFY(!vm.init(QStringLiteral("101")));
        QVERIFY(toasts.done());
        // After a failure the view model stays as empty as it was made, and it must be enabled
        // again so the user is not locked out.
        QCOMPARE(vm.pMenuModel()->rowCount(), 0);
        QCOMPARE(vm.roomNo(), QString());
        QVERIFY(vm.isEnabled());
    }

    void cleanRoom()
    {
        server.routeApi("GET", kDetail, ok(detail("0", {{"roomNo", "101"}})));
        OpenRoomVm vm;
        QVERIFY(vm.init(QStringLiteral("101")));
        // Created after init, so it counts only the changes made by the operation.
        QSignalSpy busy(&vm, &OpenRoomVm::isEnabledChanged);
        orvtest::ScriptedToasts toasts;
        server.routeApi("POST", QStringLiteral("/bba01/chgCleanRoom"), failed("1060", "房间101不是空闲房"));
        toasts.expect(QStringLiteral("房间101不是空闲房"), QStringLiteral("error"));
        QVERIFY(!vm.cleanRoom());
        QVERIFY(vm.isEnabled());
        // Two changes: disabled when the call starts and enabled again when it has failed. A
        // single one would mean the dialog stayed locked.
        QCOMPARE(busy.size(), 2);
        // succeeds silently: the board shows the change
        server.routeApi("POST", QStringLiteral("/bba01/chgCleanRoom"), ok(QJsonValue()));
        QVERIFY(vm.cleanRoom());
        QVERIFY(vm.isEnabled());
        QVERIFY2(toasts.done(), "no toast on success");
        const QJsonObject sent = server.lastRequest(FakeCloudServer::api("/bba01/chgCleanRoom")).jsonData();
        orvtest::checkWire(server.lastRequest(), "POST", "/bba01/chgCleanRoom", {{"roomNo", "101"}, {"isClean", 1}});
        // checkWire is followed by a check of the JSON type: isClean has to go out as the number
        // 1, not as the string "1".
        QVERIFY(sent.value("isClean").isDouble());
        // while busy, a second touch does nothing
        const int before = server.requestCount();
        // Sets the busy state by hand, as it would be during a running call. The unchanged request
        // count proves that the touch was dropped before anything was sent.
        vm.setIsEnabled(false);
        QVERIFY(!vm.cleanRoom());
        QCOMPARE(server.requestCount(), before);
    }

    // --- room-detail dialog ---------------------------------------------------------------

    void detailMenu_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QStringList>("codes");
        // Compare with the row without a group below: the group id adds LEAVE_TEAM between
        // OUT_ROOM and UNION_ROOM and changes nothing else.
        QTest::newRow("massage, all, grouped")
            << "11" << kAllRoomRights << "G01"
            << QStringList{"ADD_CARD", "MASS_CHG_ROOM", "MASS_CHG_REST", "CANCEL_ROOM", "OUT_ROOM", "LEAVE_TEAM",
                           "UNION_ROOM", "UNPACK_ROOM"};
        // A rest room has its own change actions, with REST_CHG_PLAN on top, and ends with
        // ADD_TIME where a massage room ends with UNPACK_ROOM.
        QTest::newRow("rest, all, grouped")
            << "12" << kAllRoomRights << "G01"
            << QStringList{"ADD_CARD", "REST_CHG_ROOM", "REST_CHG_PLAN", "REST_CHG_MASS", "CANCEL_ROOM", "OUT_ROOM",
                           "LEAVE_TEAM", "UNION_ROOM", "ADD_TIME"};
        QTest::newRow("massage, all, no group")
            << "11" << kAllRoomRights << ""
            << QStringList{"ADD_CARD", "MASS_CHG_ROOM", "MASS_CHG_REST", "CANCEL_ROOM", "OUT_ROOM", "UNION_ROOM",
                           "UNPACK_ROOM"};
        // ADD_CARD and UNPACK_ROOM depend on no right. LEAVE_TEAM is missing although the room has
        // a group, since the right for it is missing.
        QTest::newRow("massage, none") << "11" << QStringList() << "G01" << QStringList{"ADD_CARD", "UNPACK_ROOM"};
        QTest::newRow("rest, none") << "12" << QStringList() << "G01" << QStringList{"ADD_CARD", "ADD_TIME"};
        // The group id alone is not enough: without 990310 LEAVE_TEAM stays out, while the two
        // rights given add CANCEL_ROOM and UNION_ROOM.
        QTest::newRow("grouped without 990310")
            << "11" << QStringList{"990302", "990309"} << "G01"
            << QStringList{"ADD_CARD", "CANCEL_ROOM", "UNION_ROOM", "UNPACK_ROOM"};
        QTest::newRow("rest, change room only") << "12" << QStringList{"990305"} << ""
                                                << QStringList{"ADD_CARD", "REST_CHG_ROOM", "ADD_TIME"};
        // Both rights belong to rest-room actions, so in a massage room the menu is the same as
        // with no rights.
        QTest::newRow("massage, rest rights only")
            << "11" << QStringList{"990307", "990312"} << "" << QStringList{"ADD_CARD", "UNPACK_ROOM"};
    }
    void detailMenu()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, rights);
        QFETCH(QString, groupId);
        QFETCH(QStringList, codes);
        setRights(rights);
        server.routeApi("GET", kDetail, ok(detail(status, {{"groupId", groupId}})));
        RoomDetailVm vm;
        QVERIFY(vm.init(QStringLiteral("102")));
        QCOMPARE(menuCodes(*vm.pMenuModel()), codes);
        const QStringList names = menuNames(*vm.pMenuModel());
        // The two change-room actions differ in code but show the same name. The index is valid in
        // both lists because they come from the same menu, whose codes were just found equal to
        // the expected ones.
        for (int i = 0; i < codes.size(); ++i) {
            if (codes.at(i).endsWith(QLatin1String("_CHG_ROOM")))
                QCOMPARE(names.at(i), QStringLiteral("更换房间"));
        }
    }

    void detailTexts_data()
    {
        QTest::addColumn<int>("surplus");
        QTest::addColumn<int>("openMins");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("openerName");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("openHours");
        QTest::addColumn<QString>("staffNo");
        // A surplus of 0 is neither time left nor time over, so both texts are empty. 59 minutes
        // still shows the hour, as 0时59分.
        QTest::newRow("no time left") << 0 << 59 << 3 << "0001" << "林经理" << "0时59分" << "" << "" << "3小时"
                                      << "0001-林经理";
        // 60 minutes gives 1时0分, so the minutes are written even when 0. With no name the opener
        // keeps its hyphen: "0002-".
        QTest::newRow("time left") << 45 << 60 << 1 << "0002" << "" << "1时0分" << "0时45分" << "" << "1小时"
                                   << "0002-";
        // A negative surplus moves to the over-time text without its sign: -90 becomes 1时30分. Used
        // time is split the same way, 125 being 2 × 60 + 5. With neither number nor name the
        // opener is a bare hyphen.
        QTest::newRow("over time") << -90 << 125 << 2 << "" << "" << "2时5分" << "" << "1时30分" << "2小时" << "-";
    }
    void detailTexts()
    {
        QFETCH(int, surplus);
        QFETCH(int, openMins);
        QFETCH(int, hours);
        QFETCH(QString, opener);
        QFETCH(QString, openerName);
        server.routeApi("GET", kDetail,
                        ok(detail("11", {{"surplus", surplus},
                                         {"openMins", openMins},
                                         {"hours", hours},
                                         {"staffNo", opener},
                                         {"staffName", openerName},
                                         {"groupRoom", "113,114"}})));
        RoomDetailVm vm;
        QVERIFY(vm.init(QStringLiteral("102")));
        // QTEST compares with the column of the given name in the current row, which is why the
        // text columns are not fetched above.
        QTEST(vm.usedHours(), "used");
        QTEST(vm.leftHours(), "left");
        QTEST(vm.overHours(), "over");
        QTEST(vm.openHours(), "openHours");
        QTEST(vm.staffNo(), "staffNo");
        QCOMPARE(vm.roomNo(), QStringLiteral("102"));
        QCOMPARE(vm.roomId(), QStringLiteral("102"));
        QCOMPARE(vm.roomType(), QStringLiteral("足疗双人间"));
        QCOMPARE(vm.roomFloor(), QStringLiteral("一楼"));
        QCOMPARE(vm.planName(), QStringLiteral("休息厅 2小时"));
        QCOMPARE(vm.openTime(), QStringLiteral("2026-12-14 15:00:00"));
        QCOMPARE(vm.statusStr(), QStringLiteral("按摩房"));
        QCOMPARE(vm.remark(), QStringLiteral("靠窗"));
        QCOMPARE(vm.groupRoom(), QStringLiteral("113,114"));
    }

    void detailRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server failure") << QByteArray(R"({"code":"1064","msg":"房间102不存在"})") << "房间102不存在";
        QTest::newRow("no detail") << QByteArray(R"({"code":"0","msg":"ok","data":null})") << "";
        // The query succeeds here, but status 0 is not an open room. The view model refuses it
        // with its own message, and likewise status 10 in the next row.
        QTest::newRow("vacant by now") << QJsonDocument(QJsonObject{{"code", "0"}, {"data", detail("0")}}).toJson()
                                       << "包房状态发生变化,请刷新后再试";
        QTest::newRow("being cleaned") << QJsonDocument(QJsonObject{{"code", "0"}, {"data", detail("10")}}).toJson()
                                       << "包房状态发生变化,请刷新后再试";
    }
    void detailRefused()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        server.routeApi("GET", kDetail, FakeReply::json(reply));
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));
        RoomDetailVm vm;
        // Connected before init, so a signal sent during the refused load would be counted.
        QSignalSpy roomNo(&vm, &RoomDetailVm::roomNoChanged);
        QVERIFY(!vm.init(QStringLiteral("102")));
        QVERIFY(toasts.done());
        QCOMPARE(vm.pMenuModel()->rowCount(), 0);
        // A refused record must not be kept, even where the server did deliver one, as in the last
        // two rows.
        QVERIFY(vm.pRoomDetail() == nullptr);
        QCOMPARE(roomNo.size(), 0);
        // no room: the operations send nothing
        QVERIFY(!vm.cancelRoom());
        // The one request is the detail query; cancelRoom returned false without sending any.
        QCOMPARE(server.requestCount(), 1);
    }

    void operations_data()
    {
        // Holds the method's name, which the test calls through the meta-object, so one test body
        // serves the three operations.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QJsonObject>("body");
        // Only cancelling carries authType; the other two send the room number alone.
        QTest::newRow("cancel room") << "cancelRoom" << "/bba01/cancelRoom"
                                     << QJsonObject{{"roomNo", "102"}, {"authType", 2}};
        QTest::newRow("leave group") << "cancelTeam" << "/bba01/cancelGroup" << QJsonObject{{"roomNo", "102"}};
        QTest::newRow("reset time") << "resetTime" << "/bba01/reSetRoomTime" << QJsonObject{{"roomNo", "102"}};
    }
    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, call);
        QFETCH(QJsonObject, body);
        server.routeApi("GET", kDetail, ok(detail("11", {{"groupId", "G01"}})));
        RoomDetailVm vm;
        QVERIFY(vm.init(QStringLiteral("7102")));   // the detail's number is what is sent
        auto run = [&] {
            // Stays false if the method cannot be invoked by that name, so a mistyped name in the
            // table fails the test at the call that should succeed.
            bool result = false;
            QMetaObject::invokeMethod(&vm, operation.toLatin1().constData(), Q_RETURN_ARG(bool, result));
            return result;
        };
        orvtest::ScriptedToasts toasts;
        QSignalSpy busy(&vm, &RoomDetailVm::isEnabledChanged);

        server.routeApi("POST", call, failed("1072", "房间内有技师上钟，不能撤销开房"));
        toasts.expect(QStringLiteral("房间内有技师上钟，不能撤销开房"), QStringLiteral("error"));
        QVERIFY(!run());
        QVERIFY(vm.isEnabled());
        // Disabled once and enabled once, as for cleanRoom.
        QCOMPARE(busy.size(), 2);

        server.routeApi("POST", call, ok(QJsonValue()));
        // Unlike cleanRoom, these operations confirm success with a toast.
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        QVERIFY(run());
        QVERIFY(vm.isEnabled());
        QVERIFY(toasts.done());
        orvtest::checkWire(server.lastRequest(), "POST", call, body);
        const QJsonObject sent = server.lastRequest().jsonData();
        // The type is checked only where the row sends the field; it must be a JSON number.
        if (body.contains("authType"))
            QVERIFY(sent.value("authType").isDouble());

        vm.setIsEnabled(false);
        const int before = server.requestCount();
        QVERIFY(!run());
        QCOMPARE(server.requestCount(), before);
    }

    void detailOutlivesTheReply()
    {
        server.routeApi("GET", kDetail, ok(detail("12", {{"groupId", "G01"}})));
        RoomDetailVm vm;
        QSignalSpy changed(&vm, &RoomDetailVm::pRoomDetailChanged);
        QVERIFY(vm.init(QStringLiteral("102")));
        // Carries out pending deleteLater calls now. If the detail were released together with the
        // reply, the reads below would hit a destroyed object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const RoomDetailDto *d = vm.pRoomDetail();
        QVERIFY(d != nullptr);
        // Without a parent, the detail is not destroyed as a child of some other object.
        QVERIFY(d->parent() == nullptr);
        QCOMPARE(d->roomNo(), QStringLiteral("102"));
        QCOMPARE(d->status(), QStringLiteral("12"));
        QCOMPARE(d->cardList().size(), 2);
        // The cards inside the record must have survived as well, not just its plain fields.
        QCOMPARE(d->cardList().at(1)->cardNo(), QStringLiteral("A0004"));
        // The spy was there before init, so this pins down that the first load sets the detail
        // without announcing it.
        QCOMPARE(changed.size(), 0);
    }

    // --- hand-card entry ------------------------------------------------------------------

    void handCardEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("lookup");      // reply of the card query
        // Whether the venue registers an idle card by itself when it is entered; together with the
        // card's status it decides each row's outcome.
        QTest::addColumn<bool>("freeBox");
        QTest::addColumn<QByteArray>("save");        // reply of the registration
        QTest::addColumn<QStringList>("listed");     // cards on the page before
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("toast");

        // Builds the query's reply. Its number may differ from the typed one, which the lower-case
        // rows make use of.
        auto card = [](const char *no, const char *status) {
            return QJsonDocument(QJsonObject{{"code", "0"},
                                             {"msg", "ok"},
                                             {"data", QJsonObject{{"cardNo", no}, {"status", status}}}})
                .toJson(QJsonDocument::Compact);
        };
        const QByteArray saved = R"({"code":"0","msg":"ok"})";
        const QByteArray refused = R"({"code":"1053","msg":"手牌[A0007]已开牌"})";
        const QStringList look{kCardInfo};
        const QStringList lookSave{kCardInfo, kSaveCard};

        // Status 1 is taken straight away, even with the setting off, and without a registration
        // call.
        QTest::newRow("in use") << "A0007" << card("A0007", "1") << false << QByteArray() << QStringList{"0001"}
                                << look << QStringList{"0001", "A0007"} << "";
        QTest::newRow("state 2, setting on") << "0056" << card("0056", "2") << true << QByteArray() << QStringList()
                                             << look << QStringList{"0056"} << "";
        // Status 0 with the setting off is refused after the lookup: no registration is sent and
        // the list stays as it was.
        QTest::newRow("idle, setting off") << "A0007" << card("A0007", "0") << false << QByteArray() << QStringList()
                                           << look << QStringList() << "[A0007]手牌不处于可用状态";
        // With the setting on, the same card is registered first and listed only after that call
        // has succeeded.
        QTest::newRow("idle, registered") << "A0007" << card("A0007", "0") << true << saved << QStringList()
                                          << lookSave << QStringList{"A0007"} << "";
        // If the registration fails, the card must not be listed, and the server's message is
        // shown.
        QTest::newRow("idle, registration refused") << "A0007" << card("A0007", "0") << true << refused
                                                    << QStringList() << lookSave << QStringList()
                                                    << "手牌[A0007]已开牌";
        QTest::newRow("other state, setting off") << "0059" << card("0059", "3") << false << QByteArray()
                                                  << QStringList() << look << QStringList()
                                                  << "[0059]手牌不处于可用状态";
        // With the setting on, status 3 is listed without being registered: registration is tied
        // to status 0, not to the setting alone.
        QTest::newRow("other state, setting on") << "0059" << card("0059", "3") << true << QByteArray()
                                                 << QStringList() << look << QStringList{"0059"} << "";
        // With the setting off this card would be refused for its state, as two rows above. The
        // duplicate message shows that the list is tested first.
        QTest::newRow("listed wins over state") << "0059" << card("0059", "3") << false << QByteArray()
                                                << QStringList{"0059"} << look << QStringList{"0059"}
                                                << "当前手牌已存在,不能重复添加";
        // The duplicate test uses the number from the server's record: "a0007" is not in the list,
        // but the returned "A0007" is.
        QTest::newRow("typed in lower case, listed") << "a0007" << card("A0007", "1") << true << QByteArray()
                                                     << QStringList{"A0007"} << look << QStringList{"A0007"}
                                                     << "当前手牌已存在,不能重复添加";
        QTest::newRow("typed in lower case, new") << "a0007" << card("A0007", "1") << true << QByteArray()
                                                  << QStringList() << look << QStringList{"A0007"} << "";
        QTest::newRow("lookup refused") << "9999" << QByteArray(R"({"code":"1050","msg":"手牌不存在"})") << true
                                        << QByteArray() << QStringList() << look << QStringList() << "手牌不存在";
        // A successful reply without a record adds nothing and shows no toast, unlike the refused
        // lookup above.
        QTest::newRow("no record") << "9999" << QByteArray(R"({"code":"0","msg":"ok","data":null})") << true
                                   << QByteArray() << QStringList() << look << QStringList() << "";
    }
    void handCardEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, lookup);
        QFETCH(bool, freeBox);
        QFETCH(QByteArray, save);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, after);
        QFETCH(QString, toast);
        // Must come before the page is made, because the entry takes the setting at construction.
        setFreeBox(freeBox);
        server.routeApi("GET", kCardInfo, FakeReply::json(lookup));
        // Routed only where the row expects a registration. An unexpected one would still show up
        // in the comparison of the calls.
        if (!save.isEmpty())
            server.routeApi("POST", kSaveCard, FakeReply::json(save));
        CardPage page;
        orvtest::checkModel(&page.cards);
        for (const QString &no : listed)
            page.cards.addOne(card_struct{no, no, false, false, false, QString(), QString()});
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));

        const bool added = page.entry.enter(typed, QString(), &page.cards);

        QCOMPARE(paths(server), calls);
        QCOMPARE(cardNos(page.cards), after);
        // The result is true only if the list has grown. A duplicate returns false although the
        // card is in the list.
        QCOMPARE(added, after.size() > listed.size());
        QVERIFY(toasts.done());
        // The query sends the number exactly as typed, so "a0007" goes out in lower case and the
        // server settles the spelling.
        QCOMPARE(server.lastRequest(FakeCloudServer::api(kCardInfo)).jsonData().value("cardNo").toString(), typed);
        // The number can be fixed here because the rows that reach the registration are both about
        // this card.
        if (calls.contains(kSaveCard))
            orvtest::checkWire(server.lastRequest(FakeCloudServer::api(kSaveCard)), "POST", kSaveCard,
                               {{"cardNo", "A0007"}});
        if (added) {
            // A new card is appended at the end, with its number as its id too, no flags set and
            // both colours empty.
            const card_struct row = page.cards.getAll().last();
            QCOMPARE(row.cardId, row.cardNo);
            QVERIFY(!row.isChecked && !row.isSelected && !row.isConsumered);
            QCOMPARE(orvtest::roleValue(page.cards, page.cards.rowCount() - 1, "backColor").toString(), QString());
            QCOMPARE(orvtest::roleValue(page.cards, page.cards.rowCount() - 1, "foreColor").toString(), QString());
        }
    }

    // The pages that test the typed number first, against their one or two card lists; the
    // server's number is tested against the same lists after the lookup.
    void typedTestFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("old");
        QTest::addColumn<QStringList>("fresh");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("toast");
        // An exact match in the old list is refused before any request, hence 0 lookups.
        QTest::newRow("in the room") << "A0007" << QStringList{"A0007"} << QStringList() << 0 << QStringList()
                                     << "当前手牌已存在,不能重复添加";
        QTest::newRow("entered before") << "A0007" << QStringList{"0001"} << QStringList{"A0007"} << 0
                                        << QStringList{"A0007"} << "当前手牌已存在,不能重复添加";
        // The typed "a0007" matches nothing, so it is looked up once; the returned "A0007" is then
        // found in the room's list and refused.
        QTest::newRow("lower case, in the room") << "a0007" << QStringList{"A0007"} << QStringList() << 1
                                                 << QStringList() << "当前手牌已存在,不能重复添加";
        QTest::newRow("lower case, entered before") << "a0007" << QStringList() << QStringList{"A0007"} << 1
                                                    << QStringList{"A0007"} << "当前手牌已存在,不能重复添加";
        // Passes both tests and is appended under the server's spelling, after the card entered
        // before.
        QTest::newRow("new card") << "a0007" << QStringList{"0001"} << QStringList{"0002"} << 1
                                  << QStringList{"0002", "A0007"} << "";
    }
    void typedTestFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, old);
        QFETCH(QStringList, fresh);
        QFETCH(int, lookups);
        QFETCH(QStringList, after);
        QFETCH(QString, toast);
        server.routeApi("GET", kCardInfo, ok(QJsonObject{{"cardNo", "A0007"}, {"status", "1"}}));
        CardPage page;
        for (const QString &no : old)
            page.oldCards.addOne(card_struct{no, no, false, false, false, QString(), QString()});
        for (const QString &no : fresh)
            page.cards.addOne(card_struct{no, no, false, false, false, QString(), QString()});
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));
        // The third argument is the list that receives the card; the braces hold the lists
        // searched for duplicates. Leaving the old list out would let a card already in the room
        // be entered again.
        page.entry.enterUnlisted(typed, QString(), &page.cards, {&page.oldCards, &page.cards});
        QCOMPARE(server.requestCount(), lookups);
        QCOMPARE(cardNos(page.cards), after);
        // The old list is only searched and must come out unchanged.
        QCOMPARE(cardNos(page.oldCards), old);
        QVERIFY(toasts.done());
    }

    void queryKeys()
    {
        server.routeApi("GET", kCardInfo, failed("1050", "手牌不存在"));
        CardPage page;
        orvtest::ScriptedToasts toasts;
        // Expected twice because both lookups below are refused.
        toasts.expect(QStringLiteral("手牌不存在"));
        toasts.expect(QStringLiteral("手牌不存在"));
        page.entry.enter(QString(), QString(), &page.cards);
        QJsonObject sent = server.lastRequest().jsonData();
        // An empty key is left out of the query rather than sent as an empty string.
        QVERIFY(!sent.contains("cardNo"));
        QVERIFY(!sent.contains("cardUid"));
        // With both keys given, both are sent, each under its own name.
        page.entry.enter(QStringLiteral("0001"), QStringLiteral("3A100001"), &page.cards);
        sent = server.lastRequest().jsonData();
        QCOMPARE(sent.value("cardNo").toString(), QStringLiteral("0001"));
        QCOMPARE(sent.value("cardUid").toString(), QStringLiteral("3A100001"));
        QVERIFY(toasts.done());
    }

    // A configuration not loaded yet counts as the start values; the setting is read once.
    void venueSettings()
    {
        // init has set the configuration to null, so these are the values used without one: 1 hour
        // and no free box.
        QCOMPARE(roomOpenHours(), 1);
        QVERIFY(!isFreeBoxWhenOpenRoom());
        CardPage before;
        QVERIFY(!before.entry.freeBox());
        setFreeBox(true);
        m_config->setBf_open_hours(3);
        QCOMPARE(roomOpenHours(), 3);
        QVERIFY(isFreeBoxWhenOpenRoom());
        // The entry made before the change keeps its false, while the function above already
        // follows the new setting. Only a page made afterwards sees true.
        QVERIFY(!before.entry.freeBox());
        CardPage made;
        QVERIFY(made.entry.freeBox());
        // 0 and the -2 below both fall back to 1 hour, so a room is not opened for no time or a
        // negative one.
        m_config->setBf_open_hours(0);
        QCOMPARE(roomOpenHours(), 1);
        m_config->setBf_open_hours(-2);
        QCOMPARE(roomOpenHours(), 1);
    }
};

QTEST_MAIN(TestRoomDialogVms)

#include "tst_roomdialogvms.moc"
