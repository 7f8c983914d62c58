/*
 * Checks the JSON types of a request's members against a table keyed by call path. For each path
 * the table maps member names to a set of allowed types, kept as bits of one int. keyTypeFault()
 * finds the path, has kindOf() turn each value's type into one bit and tests it against the set;
 * typeNames() turns the set back into words for the message. Only types are judged: a member that
 * is absent, null or not in the table passes.
 */
#include "VenueModel.h"

namespace venue {

namespace {

// JSON types a request member may have; a member may allow more than one where the terminal's
// callers of one call differ.
enum Kind { Text = 1, Number = 2, Array = 4, Object = 8, Boolean = 16 };

using Keys = QHash<QString, int>;

// Gives exactly one bit of Kind, or 0, so that the result can be tested against a set with &.
int kindOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return Text;
    case QJsonValue::Double:
        return Number;
    case QJsonValue::Array:
        return Array;
    case QJsonValue::Object:
        return Object;
    case QJsonValue::Bool:
        return Boolean;
    default:
        return 0;   // null: treated as absent
    }
}

// Spells out a set in the fixed order of the tests below: Number | Boolean is 18 and gives
// "number/boolean".
QString typeNames(int kinds)
{
    QStringList names;
    if (kinds & Text)
        names << QStringLiteral("string");
    if (kinds & Number)
        names << QStringLiteral("number");
    if (kinds & Array)
        names << QStringLiteral("array");
    if (kinds & Object)
        names << QStringLiteral("object");
    if (kinds & Boolean)
        names << QStringLiteral("boolean");
    return names.join(QLatin1Char('/'));
}

// The request members of each call with the JSON type the server takes them in. Members not
// listed are not checked.
const QHash<QString, Keys> &requestKeys()
{
    // The lambda runs once, on the first call, and later calls share the finished table. Nothing
    // may change it afterwards, hence the const.
    static const QHash<QString, Keys> table = [] {
        QHash<QString, Keys> t;
        // Members that every listed call accepts as text; add() starts each entry from a copy of
        // them.
        const Keys common{{QStringLiteral("appid"), Text},
                          {QStringLiteral("deviceNo"), Text},
                          {QStringLiteral("operCode"), Text},
                          {QStringLiteral("authOperater"), Text}};
        // insert() replaces, so a key that repeats a common name overrides its type for that call,
        // and a path added twice keeps just the later entry. The path must be spelled exactly as
        // the request gives it.
        auto add = [&](const char *path, std::initializer_list<std::pair<const char *, int>> keys) {
            Keys k = common;
            for (const auto &p : keys)
                k.insert(QLatin1String(p.first), p.second);
            t.insert(QLatin1String(path), k);
        };
        // system
        add("/baa00/login", {{"cardUid", Text}, {"user", Text}, {"passwd", Text}});
        // Number means a JSON number: type 2 passes, while the text "2" is a fault.
        add("/baa00/getClientVersion", {{"type", Number}});
        // rooms
        add("/bba01/getRoomDetail", {{"roomNo", Text}});
        // status is text here but a number in getCanAssignStaffList. The same name can differ in
        // type between calls, so an entry must not be copied from another call unchecked.
        add("/bba01/getRoomList",
            {{"status", Text},
             {"screenType", Array},
             {"kindType", Array},
             {"roomNo", Text},
             {"sortType", Number}});
        // Array covers just the outer value; what the items of cards are is not checked here.
        add("/bba01/openMassRoom", {{"roomNo", Text}, {"cards", Array}, {"hours", Number}});
        add("/bba01/openRestRoom", {{"roomNo", Text}, {"cards", Array}, {"type", Number}, {"planNo", Text}});
        add("/bba01/chgOccupyRoom", {{"roomNo", Text}, {"isOccupy", Number}, {"remark", Text}});
        add("/bba01/chgCleanRoom", {{"roomNo", Text}, {"isClean", Number}});
        add("/bba01/changeRoom",
            {{"oldRoomNo", Text},
             {"status", Text},
             {"newRoomNo", Text},
             {"isClean", Number},
             {"planNo", Text}});
        add("/bba01/massToRestRoom", {{"roomNo", Text}, {"cards", Array}, {"planNo", Text}});
        add("/bba01/restToMassRoom",
            {{"roomNo", Text}, {"cards", Array}, {"billCard", Text}, {"hours", Number}, {"type", Number}});
        add("/bba01/chgFeePlan", {{"roomNo", Text}, {"planNo", Text}});
        add("/bba01/unpackRoom", {{"oldRoomNo", Text}, {"newRoomNo", Text}, {"cards", Array}});
        add("/bba01/mergeGroup", {{"roomList", Array}});
        add("/bba01/restRoomAddTime", {{"roomNo", Text}, {"hours", Number}});
        add("/bba01/reSetRoomTime", {{"roomNo", Text}});
        add("/bba01/cancelRoom", {{"roomNo", Text}, {"authType", Number}});
        // The room calls above name their room roomNo, but this one carries an id; a roomNo sent
        // here would pass unchecked.
        add("/bba01/setCleanRoom", {{"id", Text}, {"staffNo", Text}, {"cleanFlg", Number}});
        add("/bba01/cancelGroup", {{"roomNo", Text}});
        add("/bba01/getPlanList", {{"roomNo", Text}, {"planType", Number}});
        add("/bba01/roomAddCard", {{"roomNo", Text}, {"cards", Array}});
        add("/bba01/getEmptyRoomList", {{"roomNo", Text}});
        add("/bba01/leaveRoom", {{"roomNo", Text}, {"status", Text}, {"cards", Array}, {"billCard", Text}});
        add("/bba01/getCanMergeRoomList", {{"roomNo", Text}, {"schRoomNo", Text}});
        // technicians' clocks
        add("/bda01/dirStartServer",
            {{"staffNo", Text},
             {"itemCode", Text},
             {"cardNo", Text},
             {"pzMode", Text},
             {"roomNo", Text},
             {"pushNo", Text}});
        add("/bda01/startServer",
            {{"staffNo", Text}, {"itemCode", Text}, {"cardNo", Text}, {"pzMode", Text}, {"roomNo", Text}});
        add("/bda01/addServer", {{"staffNo", Text}, {"itemCode", Text}, {"num", Number}});
        add("/bda01/changeCard", {{"staffNo", Text}, {"cardNo", Text}});
        add("/bda01/changeServer", {{"orderId", Text}, {"itemCode", Text}, {"staffNo", Text}});
        add("/bda01/changeAssignType", {{"newType", Text}, {"staffNo", Text}});
        add("/bda01/chargeBack", {{"staffNo", Text}, {"orderId", Text}});
        // This call takes staffId where the neighbouring ones take staffNo. The names are not
        // interchangeable, since a name not listed for the path is skipped.
        add("/bda01/updateStaffWorkStatus", {{"staffId", Text}, {"serverStatus", Number}});
        add("/bda01/endServer", {{"staffNo", Text}});
        add("/bda01/getStaffInfo", {{"staffNo", Text}});
        add("/bda01/getStaffWorkInfo", {{"staffId", Text}});
        add("/bda01/getCanAssignStaffList", {{"itemNo", Text}, {"status", Number}});
        // staff, system codes, locks, staff calls
        add("/bea01/getSysCode", {{"code", Text}});
        // lockMode is text here and in the two save calls for orders, but a number in
        // getCardOrderInfo and getHisRoomOrderInfo.
        add("/bea01/cancelLock", {{"lockMode", Text}, {"cardList", Array}, {"roomList", Array}});
        add("/bea01/getStaffList", {{"staffNo", Text}});
        add("/caa04/callStaff", {{"roomId", Text}, {"contId", Text}, {"num", Number}});
        // items and orders
        add("/bca01/getTypeList", {{"ver", Number}, {"selAreaId", Text}});
        add("/bca01/getItemList",
            {{"departList", Array},
             {"ver", Number},
             {"onType", Text},
             {"plu", Text},
             {"barCode", Text},
             {"selAreaId", Text}});
        add("/bca01/getTagList", {{"itemCode", Text}});
        // Names are compared with regard to case, so cardNo and cardno are two members and both
        // are listed to be checked.
        add("/bca01/getCardOrderInfo",
            {{"lockMode", Number}, {"cardUid", Text}, {"cardNo", Text}, {"cardno", Text}, {"roomNo", Text}});
        add("/bca01/getHisRoomOrderInfo",
            {{"lockMode", Number}, {"cardUid", Text}, {"cardNo", Text}, {"roomNo", Text}});
        // isNormal may be a number or a boolean in this call, the one place in the table with two
        // types. In saveHisRoomOrder below, true would be a fault.
        add("/bca01/saveHandCardOrder",
            {{"lockMode", Text},
             {"items", Array},
             {"isNormal", Number | Boolean},
             {"isFree", Number},
             {"isDel", Number},
             {"cardNo", Text},
             {"opType", Number},
             {"mode", Number},
             {"hardCardId", Text}});
        add("/bca01/saveHisRoomOrder",
            {{"lockMode", Text},
             {"items", Array},
             {"isNormal", Number},
             {"isFree", Number},
             {"isDel", Number},
             {"mode", Number},
             {"roomUid", Text}});
        add("/bca01/startServerCallInfo", {{"posNo", Text}});
        add("/bca01/assessHardCardOrders",
            {{"hardCardId", Text}, {"staffId", Text}, {"hardOrderAssess", Array}});
        add("/bca01/getHardCardAssessOrders", {{"cardUid", Text}, {"hardCardNo", Text}});
        add("/bca01/getRePrintOrderList", {{"orderId", Text}});
        // selectLocal must be a real boolean and isOneItem a number; 1 for the first or true for
        // the second is a fault.
        add("/bca01/getSellSumList",
            {{"startTime", Text},
             {"endTime", Text},
             {"isOneItem", Number},
             {"selectLocal", Boolean},
             {"type", Number},
             {"orderType", Number},
             {"staffNo", Text},
             {"departNo", Text}});
        add("/bca01/getDepartStocks", {{"departs", Array}, {"type", Number}});
        // queues and hand cards
        add("/baa01/getHardCardInfo", {{"cardNo", Text}, {"cardUid", Text}});
        // Only the lower-case cardno is listed here, so a cardNo in this request is not checked.
        add("/baa01/getCardSelfOrder", {{"cardno", Text}, {"cardUid", Text}});
        add("/baa01/selfInput", {{"id", Text}});
        add("/baa01/editPkgCards",
            {{"cardId", Text},
             {"orderId", Text},
             {"type", Number},
             {"checkMode", Number},
             {"pkgTktId", Text}});
        add("/baa01/saveHandCard", {{"cardNo", Text}});
        // Four queue calls take the same two members, so one loop enters them; a member for just
        // one of them needs an add() of its own.
        for (const char *path : {"/baa01/cancelBathQueue", "/baa01/recallBathQueue", "/baa01/crossBathQueue",
                                 "/baa01/finishBathQueue"})
            add(path, {{"orderId", Text}, {"posNo", Text}});
        add("/baa01/addBathQueue",
            {{"posNo", Text}, {"cardUid", Text}, {"cardNo", Text}, {"type", Number}, {"isSame", Number}});
        add("/baa01/callNextBathQueue", {{"count", Number}, {"orderId", Text}, {"posNo", Text}});
        add("/baa01/sortBathQueue", {{"orderId", Text}, {"posNo", Text}, {"type", Number}});
        add("/baa01/cancelRuvaZ5Queue", {{"orderId", Text}});
        add("/baa01/crossRuvaZ5Queue", {{"orderId", Text}, {"staffNo", Text}, {"type", Number}});
        add("/baa01/callNextRuvaZ5Queue", {{"orderId", Text}, {"roomNo", Text}});
        // type is text when an entry is added to this queue but a number when it is sorted or
        // crossed, and a number in addBathQueue too.
        add("/baa01/addRuvaZ5Queue",
            {{"cardNo", Text}, {"cardUid", Text}, {"type", Text}, {"itemNo", Text}, {"staffNo", Text}});
        add("/baa01/sortRuvaZ5Queue", {{"orderId", Text}, {"type", Number}});
        add("/baa01/reruvaZ5Queue",
            {{"posNo", Text}, {"cardNo", Text}, {"roomNo", Text}, {"itemName", Text}});
        add("/baa01/getPkgTktsList", {{"cardType", Text}});
        add("/baa01/getBathQueueList", {{"posNo", Text}});
        add("/baa01/getBathQueuePassLog", {{"dateType", Number}, {"page", Number}, {"limit", Number}});
        add("/baa01/getRuvaZ5QueueList", {{"posNo", Text}});
        add("/bca01/getMqttCallInfoDataByKey", {{"key", Text}});
        add("/baa01/getWxBindQrcode", {{"cardUid", Text}});
        return t;
    }();
    return table;
}

}   // namespace

// Returns an empty string when nothing is wrong, otherwise a message on the first member that does
// not fit; later ones are not looked at. A path without an entry passes whatever its data holds. A
// required member that is missing is no fault here either, since the loop sees just the members
// that were sent.
QString VenueModel::keyTypeFault(const QString &path, const QJsonObject &data)
{
    const auto it = requestKeys().constFind(path);
    if (it == requestKeys().constEnd())
        return QString();
    for (auto k = data.begin(); k != data.end(); ++k) {
        // value() gives 0 for a name the call does not list, which the test below takes as
        // unchecked.
        const int allowed = it->value(k.key());
        const int kind = kindOf(k.value());
        // A fault needs a listed member, a value that is not null and no common bit. For
        // openMassRoom, hours "3" has allowed 2 and kind 1, and 2 & 1 is 0, so it is reported as
        // needing a number. For saveHandCardOrder, isNormal true has 18 & 16 = 16 and passes. The
        // two-argument arg() fills both places at once, so a "%2" inside the member's name is not
        // replaced.
        if (allowed && kind && !(allowed & kind))
            return QStringLiteral("参数[%1]类型错误,应为%2").arg(k.key(), typeNames(allowed));
    }
    return QString();
}

}   // namespace venue
