/*
 * Answers the venue's ordering calls: catalogue, stock, bills, saves, reprints, sales sums and
 * service ratings. orders() picks a branch by the call's name, resolves the hand card or room it
 * concerns and reads the shared m_orders and m_stock, while the two save branches hand over to
 * saveOrder(), the one place here that adds, shrinks or removes lines and moves stock. A bill
 * query comes before a refund, because the refund has to name a line by the id the bill gave it.
 * Bills, reprints and sums are worked out from m_orders on each call, so a refunded quantity is
 * gone from them at once.
 */
#include "VenueJson.h"
#include "VenueModel.h"

#include <QJsonDocument>
#include <QMap>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

// The id the terminal sees for an ordered line: its own, or its order's where it has none.
static QString lineKey(const OrderLine &l)
{
    // Bills hand this id out as "orderId" and refunds send it back, so both sides have to go
    // through this function to agree on a line.
    return l.lineId.isEmpty() ? l.orderId : l.lineId;
}

// ------------------------------------------------------------------------------------------
// items and orders

QJsonArray VenueModel::stockState() const
{
    // Both levels are QMaps, so the rows come sorted by department and then by item code, which
    // gives a stable order to compare against.
    QJsonArray out;
    for (auto d = m_stock.begin(); d != m_stock.end(); ++d) {
        for (auto i = d.value().begin(); i != d.value().end(); ++i)
            out.append(QJsonObject{{QStringLiteral("departNo"), d.key()},
                                   {QStringLiteral("itemCode"), i.key()},
                                   {QStringLiteral("num"), i.value()}});
    }
    return out;
}

// Turns a catalogue record of the seed into the item the terminal sees. The seed's "type" goes out
// twice, as "itemType" and "onType".
QJsonObject VenueModel::itemJson(const QJsonObject &o) const
{
    QJsonArray deps;
    for (const QString &d : strings(o.value(QStringLiteral("dep"))))
        deps.append(d);
    // Only a JSON true gives "1": toBool() returns false for a number or a string, so a seed with
    // "temp": 1 yields "0".
    auto flag = [&](const char *key) {
        return o.value(QLatin1String(key)).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    };
    // "isJsxm" depends on the member "jsxm" being there and not on its value; saveOrder() and the
    // stock list use the same test. "isMethod" needs a "tastes" array with at least one entry.
    return QJsonObject{
        {QStringLiteral("code"), str(o, "code")},
        {QStringLiteral("name"), str(o, "name")},
        {QStringLiteral("price"), o.value(QStringLiteral("price")).toDouble()},
        {QStringLiteral("itemType"), str(o, "type")},
        {QStringLiteral("unit"), str(o, "unit")},
        {QStringLiteral("isJsxm"),
         o.contains(QStringLiteral("jsxm")) ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("isTemp"), flag("temp")},
        {QStringLiteral("isMethod"),
         o.value(QStringLiteral("tastes")).toArray().isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("kind"), str(o, "kind")},
        {QStringLiteral("onType"), str(o, "type")},
        {QStringLiteral("isDeskNo"), flag("deskNo")},
        {QStringLiteral("departments"), deps},
        {QStringLiteral("isWeighed"), flag("weighed")},
        {QStringLiteral("img"), QString()}};
}

// Writes one booked line for a bill. "amount" is taken from the quantity as it stands, so a line
// of 3 at 10 with 1 refunded shows 20. A staff number that matches nobody gives an empty name, and
// "isAdd" and "workMode" both carry the line's workMode.
QJsonObject VenueModel::oldOrderJson(const OrderLine &l) const
{
    const Staff *s = staffByNo(l.staffNo);
    return QJsonObject{{QStringLiteral("itemCode"), l.itemCode},
                       {QStringLiteral("itemName"), l.itemName},
                       {QStringLiteral("qty"), l.qty},
                       {QStringLiteral("price"), l.price},
                       {QStringLiteral("orderId"), lineKey(l)},
                       {QStringLiteral("departNo"), l.departNo},
                       {QStringLiteral("departName"), departName(l.departNo)},
                       {QStringLiteral("staffNo"), l.staffNo},
                       {QStringLiteral("staffName"), s ? s->name : QString()},
                       {QStringLiteral("createTime"), l.createTime},
                       {QStringLiteral("amount"), l.qty * l.price},
                       {QStringLiteral("isFree"), l.isFree ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("isBasicItem"), QStringLiteral("0")},
                       {QStringLiteral("pkgCode"), l.pkgCode},
                       {QStringLiteral("isJsxm"), l.isJsxm},
                       {QStringLiteral("pzMode"), l.pzMode},
                       {QStringLiteral("isAdd"), l.workMode},
                       {QStringLiteral("workMode"), l.workMode},
                       {QStringLiteral("overworkMode"), QStringLiteral("0")}};
}

// Collects the lines of a card or of a room; an empty argument switches its half of the test off,
// so two empty ones match nothing. `amount` may be null when the sum is not wanted.
QJsonArray VenueModel::linesOf(const QString &cardNo, const QString &roomNo, double *amount) const
{
    QJsonArray out;
    double sum = 0;
    for (const OrderLine &l : m_orders) {
        // A line booked on a card keeps the room the card was in as well. Asking for an empty
        // cardNo in the room half keeps such lines off the room's bill, where they would be
        // charged a second time.
        if ((!cardNo.isEmpty() && l.cardNo == cardNo)
            || (!roomNo.isEmpty() && l.roomNo == roomNo && l.cardNo.isEmpty())) {
            out.append(oldOrderJson(l));
            sum += l.qty * l.price;
        }
    }
    if (amount)
        *amount = sum;
    return out;
}

// The save's time as the answer writes it (the lines keep `stamp` as it is).
QString VenueModel::orderDateAnswered(const QString &stamp) const
{
    // The stamp is read as local time; in this format "hh" runs from 00 to 23, as there is no
    // AM/PM part. Only the "iso" and "epoch" forms use the parsed value.
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (m_orderDateForm == QLatin1String("ms"))
        return stamp + QStringLiteral(".000");
    if (m_orderDateForm == QLatin1String("iso"))
        return at.toString(Qt::ISODate);
    if (m_orderDateForm == QLatin1String("epoch"))
        return QString::number(at.toMSecsSinceEpoch());
    if (m_orderDateForm == QLatin1String("blank"))
        return QString();
    if (m_orderDateForm == QLatin1String("garbled"))
        return QStringLiteral("--:--");
    // Reached by the default form and also by "absent", for which saveOrder() takes the member out
    // of its answer afterwards.
    return stamp;
}

// Books and refunds the lines of one save, on a card or on a room: the callers pass one of `c` and
// `r` and null for the other. The first loop only checks and collects, and m_orders and m_stock
// change after every line has passed. A save whose third line fails therefore leaves the first two
// unbooked and unrefunded too.
Reply VenueModel::saveOrder(const QJsonObject &data, const Terminal &t, HandCard *c, Room *r)
{
    // A missing "items", or one that is not an array, becomes an empty array here and ends in the
    // same 1090.
    const QJsonArray items = data.value(QStringLiteral("items")).toArray();
    if (items.isEmpty())
        return Reply::fail(QStringLiteral("1090"), QStringLiteral("请录入消费项目"));
    // The lines added by this save share this id and the one time stamp below. That is what lets a
    // reprint gather them again.
    const QString orderId = nextId(QStringLiteral("OD"));
    const QString stamp = text(now());
    QVector<OrderLine> added;
    // Keyed by position in m_orders, so nothing may be inserted or removed there until these
    // refunds have been applied.
    QMap<int, double> refunds;   // ordered line -> quantity refunded by this save
    for (const QJsonValue &v : items) {
        const QJsonObject line = v.toObject();
        // 2 refunds, 3 gives the item away, and any other value, like a missing one, books it
        // normally.
        const int status = num(line, "status", 1);
        const QString code = str(line, "itemCode").isEmpty() ? str(line, "id") : str(line, "itemCode");
        if (status == 2) {
            // A refund names the ordered line and lowers what is refundable by its own quantity.
            const QString refLine = str(line, "orderId");
            int found = -1;
            for (int i = 0; i < m_orders.size() && found < 0; ++i) {
                const OrderLine &o = m_orders.at(i);
                // The item code has to agree as well as the line id. New lines are still held in
                // `added`, so a refund cannot name a line booked by the same save.
                if (lineKey(o) == refLine && o.itemCode == code)
                    found = i;
            }
            if (found < 0)
                return Reply::fail(QStringLiteral("1091"), QStringLiteral("未找到需要退单的项目"));
            if (!m_orders.at(found).pkgCode.isEmpty())
                return Reply::fail(QStringLiteral("1092"), QStringLiteral("套票项目不能退单"));
            // Without a numeric "num" the whole quantity of the line is refunded.
            const double qty = line.value(QStringLiteral("num")).toDouble(m_orders.at(found).qty);
            if (qty <= 0)
                return Reply::fail(QStringLiteral("1094"), QStringLiteral("数量必须大于0"));
            // Counts what earlier lines of this save already take back: from an ordered 3, refunds
            // of 1 and 2 pass and a further 1 fails, since 4 > 3. The small tolerance absorbs
            // rounding: 0.1 + 0.2 comes out slightly above 0.3 in a double and would otherwise be
            // refused on an ordered 0.3.
            if (refunds.value(found) + qty > m_orders.at(found).qty + 1e-9)
                return Reply::fail(QStringLiteral("1097"), QStringLiteral("超过可退数量"));
            refunds[found] += qty;
            continue;
        }
        const auto it = m_itemIndex.constFind(code);
        if (it == m_itemIndex.constEnd())
            return Reply::fail(QStringLiteral("1093"), QStringLiteral("项目[%1]不存在").arg(code));
        const QJsonObject item = m_items.at(*it);
        OrderLine l;
        l.orderId = orderId;
        l.lineId = nextId(QStringLiteral("OL"));
        l.itemCode = code;
        l.itemName = str(item, "name");
        l.unit = str(item, "unit");
        // A missing "num" books one piece; zero or less is refused below.
        l.qty = line.value(QStringLiteral("num")).toDouble(1);
        if (l.qty <= 0)
            return Reply::fail(QStringLiteral("1094"), QStringLiteral("数量必须大于0"));
        // A gift costs 0. Otherwise the line's own price counts if the item is marked "temp" or
        // the line brings a "price", and the catalogue price if neither holds. A "temp" item sent
        // without a price is thus booked at 0, not at its catalogue price.
        l.price = status == 3
            ? 0
            : (item.value(QStringLiteral("temp")).toBool() || line.contains(QStringLiteral("price"))
                   ? line.value(QStringLiteral("price")).toDouble()
                   : item.value(QStringLiteral("price")).toDouble());
        l.isFree = status == 3;
        // Without a department on the line the first one of the item's list is used, or an empty
        // one if the list is empty. This choice decides which department's stock the line draws
        // on.
        l.departNo = str(line, "departNo").isEmpty() ? strings(item.value(QStringLiteral("dep"))).value(0)
                                                     : str(line, "departNo");
        // The first of these that is not empty wins: the line's "staffNo", its "achiNo", then the
        // "operCode" of the whole save.
        l.staffNo = str(line, "staffNo").isEmpty()
            ? (str(line, "achiNo").isEmpty() ? str(data, "operCode") : str(line, "achiNo"))
            : str(line, "staffNo");
        l.createTime = stamp;
        l.isJsxm = item.contains(QStringLiteral("jsxm")) ? QStringLiteral("1") : QStringLiteral("0");
        l.pzMode = str(line, "pzMode").isEmpty()
            ? (str(line, "type").isEmpty() ? QStringLiteral("0") : str(line, "type"))
            : str(line, "pzMode");
        l.workMode = num(line, "isAdd") == 1 ? QStringLiteral("1") : QStringLiteral("0");
        l.cardNo = c ? c->cardNo : QString();
        // A room order takes the room itself; a card order takes the room found for the card at
        // this moment, and the line keeps it even if the card moves later.
        l.roomNo = r ? r->code : (c ? roomOfCard(c->cardNo) : QString());
        l.deskNo = str(line, "deskNo");
        l.deviceNo = t.deviceNo;
        added.append(l);
    }
    // Lines refunded to nothing are only noted in this loop, because removing one here would shift
    // the positions that the remaining keys of `refunds` stand for.
    QList<int> emptied;
    for (auto it = refunds.begin(); it != refunds.end(); ++it) {
        OrderLine &o = m_orders[it.key()];
        // Both contains() tests come first because operator[] would create a stock entry. An item
        // without an entry is one whose stock is not counted.
        if (m_stock.contains(o.departNo) && m_stock[o.departNo].contains(o.itemCode))
            m_stock[o.departNo][o.itemCode] += it.value();
        o.qty -= it.value();
        // The same tolerance as in the check above, so a rest left by rounding, even one slightly
        // below zero, still removes the line.
        if (o.qty <= 1e-9)
            emptied.append(it.key());
    }
    // Highest position first: with 2 and 5 to remove, taking 2 first would move the line at 5 to
    // 4, and the wrong line would go.
    std::sort(emptied.begin(), emptied.end(), std::greater<int>());
    for (int i : emptied)
        m_orders.remove(i);
    for (const OrderLine &l : added) {
        // Service items draw no stock. Nothing stops the count at zero, so selling 3 from a stock
        // of 1 leaves -2.
        if (m_stock.contains(l.departNo) && m_stock[l.departNo].contains(l.itemCode)
            && l.isJsxm != QLatin1String("1"))
            m_stock[l.departNo][l.itemCode] -= l.qty;
        m_orders.append(l);
    }
    QString roomNo = r ? r->code : (c ? roomOfCard(c->cardNo) : QString());
    // A card outside any room has no room record to refresh, so nothing is pushed for it.
    if (!roomNo.isEmpty())
        pushRooms(roomNo);
    // The last added line decides the area, even when the lines belong to several departments; a
    // save with refunds alone answers an empty one.
    QString area;
    for (const OrderLine &l : added)
        area = departName(l.departNo);
    QJsonObject answer{{QStringLiteral("orderArea"), area},
                       {QStringLiteral("orderDate"), orderDateAnswered(stamp)},
                       {QStringLiteral("workNo"), str(data, "operCode")},
                       {QStringLiteral("roomNo"), roomNo},
                       {QStringLiteral("deskNo"), QString()},
                       {QStringLiteral("mode"), num(data, "mode")}};
    if (m_orderDateForm == QLatin1String("absent"))
        answer.remove(QStringLiteral("orderDate"));
    return Reply::ok(answer);
}

// Compares `call` with each name in turn. A name without a branch falls through to the bare
// success at the end, so a new call that must answer data needs its branch above that return.
Reply VenueModel::orders(const QString &call, const QJsonObject &data, const Terminal &t)
{
    if (call == QLatin1String("/getTypeList"))
        return Reply::ok(m_itemTypes);
    if (call == QLatin1String("/getDepartments"))
        return Reply::ok(m_departments);
    if (call == QLatin1String("/getItemList")) {
        // A single "selAreaId" replaces the list of departments instead of adding to it. The
        // filters below are combined, and an empty one lets every item through.
        QStringList departs = strings(data.value(QStringLiteral("departList")));
        if (!str(data, "selAreaId").isEmpty())
            departs = QStringList{str(data, "selAreaId")};
        const QString type = str(data, "onType").isEmpty() ? str(data, "typeId") : str(data, "onType");
        const QString plu = str(data, "plu").isEmpty() ? str(data, "plucode") : str(data, "plu");
        const QString bar = str(data, "barCode");
        QJsonArray out;
        for (const QJsonObject &o : m_items) {
            if (!type.isEmpty() && str(o, "type") != type)
                continue;
            // "plu": the item's name code or the initials of its name; "barCode": its bar code.
            if (!plu.isEmpty() && !str(o, "plu").startsWith(plu, Qt::CaseInsensitive)
                && !str(o, "py").startsWith(plu, Qt::CaseInsensitive))
                continue;
            if (!bar.isEmpty() && str(o, "bar") != bar)
                continue;
            if (!departs.isEmpty()) {
                // One shared department is enough. An item without departments is left out as soon
                // as the call names any.
                bool any = false;
                for (const QString &d : strings(o.value(QStringLiteral("dep"))))
                    any = any || departs.contains(d);
                if (!any)
                    continue;
            }
            out.append(itemJson(o));
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getTagList")) {
        // An unknown item code gives an empty list rather than a failure.
        const auto it = m_itemIndex.constFind(str(data, "itemCode"));
        QJsonArray out;
        if (it != m_itemIndex.constEnd()) {
            const QStringList groups = strings(m_items.at(*it).value(QStringLiteral("tastes")));
            for (const QJsonValue &g : m_tasteGroups) {
                if (groups.contains(g.toObject().value(QStringLiteral("code")).toString()))
                    out.append(g);
            }
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getCardOrderInfo")) {
        HandCard *c = cardFrom(data);
        if (!c) {
            if (str(data, "cardUid").isEmpty() && str(data, "cardNo").isEmpty()
                && str(data, "cardno").isEmpty())
                return Reply::fail(QStringLiteral("1055"), QStringLiteral("请输入手牌号"));
            // A card that was named but not found is answered like an empty bill, without
            // "cardInfo", so the caller has to cope with that member missing.
            return Reply::ok(
                QJsonObject{{QStringLiteral("amount"), 0}, {QStringLiteral("orderList"), QJsonArray()}});
        }
        // Lock mode 1 claims the card for the calling terminal before its bill is read. The same
        // terminal may ask again, while another one gets 1056. Neither this branch nor saveOrder()
        // releases the lock.
        if (num(data, "lockMode") == 1) {
            if (!c->lockedBy.isEmpty() && c->lockedBy != t.deviceNo)
                return Reply::fail(QStringLiteral("1056"),
                                   QStringLiteral("手牌[%1]正在其他终端操作").arg(c->cardNo));
            c->lockedBy = t.deviceNo;
        }
        double amount = 0;
        const QJsonArray lines = linesOf(c->cardNo, QString(), &amount);
        return Reply::ok(QJsonObject{{QStringLiteral("cardInfo"),
                                      QJsonObject{{QStringLiteral("cardNo"), c->cardNo},
                                                  {QStringLiteral("kind"), c->kind},
                                                  {QStringLiteral("status"), c->status},
                                                  {QStringLiteral("remark"), c->remark}}},
                                     {QStringLiteral("amount"), amount},
                                     {QStringLiteral("orderList"), lines}});
    }
    if (call == QLatin1String("/getHisRoomOrderInfo")) {
        Room *r = room(str(data, "roomNo"));
        // An unknown room and one not in use both answer an empty bill without "roomInfo", and no
        // lock is taken.
        if (!r || !inUse(*r))
            return Reply::ok(
                QJsonObject{{QStringLiteral("amount"), 0}, {QStringLiteral("orderList"), QJsonArray()}});
        if (num(data, "lockMode") == 1) {
            if (!r->lockedBy.isEmpty() && r->lockedBy != t.deviceNo)
                return Reply::fail(QStringLiteral("1056"),
                                   QStringLiteral("房间%1正在其他终端操作").arg(r->code));
            r->lockedBy = t.deviceNo;
        }
        double amount = 0;
        // Only what was booked on the room itself; lines on the cards of its guests are on the
        // cards' own bills.
        const QJsonArray lines = linesOf(QString(), r->code, &amount);
        return Reply::ok(QJsonObject{{QStringLiteral("amount"), amount},
                                     {QStringLiteral("orderList"), lines},
                                     {QStringLiteral("roomInfo"),
                                      QJsonObject{{QStringLiteral("roomNo"), r->code},
                                                  {QStringLiteral("status"), r->status},
                                                  {QStringLiteral("orderId"), r->orderId}}}});
    }
    if (call == QLatin1String("/saveHandCardOrder")) {
        // "hardCardId" goes before "cardNo" when both are sent; card() accepts a printed number or
        // a chip number.
        HandCard *c = str(data, "hardCardId").isEmpty() ? card(str(data, "cardNo"))
                                                        : card(str(data, "hardCardId"));
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        // Only a lock held by another terminal blocks the save; a card nobody has locked may be
        // booked without claiming it first.
        if (!c->lockedBy.isEmpty() && c->lockedBy != t.deviceNo)
            return Reply::fail(QStringLiteral("1056"),
                               QStringLiteral("手牌[%1]正在其他终端操作").arg(c->cardNo));
        return saveOrder(data, t, c, nullptr);
    }
    if (call == QLatin1String("/saveHisRoomOrder")) {
        Room *r = nullptr;
        for (Room &o : m_rooms) {
            // "roomUid" is matched with the id of the room's open order, not with the room's code.
            // Rooms without an open order are skipped first, or an empty "roomUid" would match
            // them.
            if (!o.orderId.isEmpty() && o.orderId == str(data, "roomUid"))
                r = &o;
        }
        if (!r)
            return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间未开房"));
        return saveOrder(data, t, nullptr, r);
    }
    if (call == QLatin1String("/getRePrintOrderList")) {
        QJsonArray out;
        // The id of a line reprints the whole order it was saved with.
        QString orderId = str(data, "orderId");
        // The id is resolved in a pass of its own, since other lines of the same order may stand
        // before the one named. An id that is no line's id stays as it is and is taken as an
        // order's.
        for (const OrderLine &l : m_orders) {
            if (!l.lineId.isEmpty() && l.lineId == orderId)
                orderId = l.orderId;
        }
        for (const OrderLine &l : m_orders) {
            if (l.orderId != orderId)
                continue;
            // "num" holds the card number, or the room for a line without a card; the quantity is
            // in "qty".
            out.append(QJsonObject{{QStringLiteral("itemName"), l.itemName},
                                   {QStringLiteral("staffNo"), l.staffNo},
                                   {QStringLiteral("qty"), l.qty},
                                   {QStringLiteral("amount"), l.qty * l.price},
                                   {QStringLiteral("itemCode"), l.itemCode},
                                   {QStringLiteral("createTime"), l.createTime},
                                   {QStringLiteral("cardNo"), l.cardNo},
                                   {QStringLiteral("pzMode"), l.pzMode},
                                   {QStringLiteral("isAdd"), l.workMode},
                                   {QStringLiteral("workMode"), l.workMode},
                                   {QStringLiteral("overworkMode"), QStringLiteral("0")},
                                   {QStringLiteral("num"), l.cardNo.isEmpty() ? l.roomNo : l.cardNo}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getDepartStocks")) {
        const QStringList departs = strings(data.value(QStringLiteral("departs")));
        if (departs.isEmpty())
            return Reply::fail(QStringLiteral("1095"), QStringLiteral("请先选择部门"));
        // Type 1 also lists items whose stock is zero.
        const bool zeros = num(data, "type") == 1;
        QJsonArray out;
        for (const QString &d : departs) {
            QJsonArray lines;
            // value() copies the department's stock and leaves m_stock alone, where operator[]
            // would add an unknown department. Such a department still gets its entry below, with
            // an empty list.
            const QMap<QString, double> stock = m_stock.value(d);
            for (auto it = stock.begin(); it != stock.end(); ++it) {
                const QJsonObject item = m_items.at(m_itemIndex.value(it.key()));
                // Service items are not shown as stock. Only a quantity of about zero is hidden,
                // so a negative one stays in the list.
                if (item.contains(QStringLiteral("jsxm")) || (!zeros && qFuzzyIsNull(it.value())))
                    continue;
                // "amount" goes out as text with two decimals: 3 in stock at 12.5 give "37.50".
                // "num" stays a number.
                lines.append(QJsonObject{
                    {QStringLiteral("code"), it.key()},
                    {QStringLiteral("name"), str(item, "name")},
                    {QStringLiteral("num"), it.value()},
                    {QStringLiteral("amount"),
                     QString::number(it.value() * item.value(QStringLiteral("price")).toDouble(), 'f', 2)},
                    {QStringLiteral("unit"), str(item, "unit")}});
            }
            out.append(QJsonObject{{QStringLiteral("departNo"), d},
                                   {QStringLiteral("departName"), departName(d)},
                                   {QStringLiteral("list"), lines}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getSellSumList")) {
        // A missing or unreadable time leaves that end of the range open; a line saved exactly at
        // either limit is counted. "HH" here and "hh" below read the same 24-hour text.
        const QDateTime from =
            QDateTime::fromString(str(data, "startTime"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDateTime to =
            QDateTime::fromString(str(data, "endTime"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString staffNo = str(data, "staffNo");
        const QString depart = str(data, "departNo");
        const bool local = data.value(QStringLiteral("selectLocal")).toBool();
        const bool oneItem = num(data, "isOneItem") == 1;
        QMap<QString, QJsonArray> byDept;
        QMap<QString, QPair<double, double>> totals;
        for (const OrderLine &l : m_orders) {
            const QDateTime at = QDateTime::fromString(l.createTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if ((from.isValid() && at < from) || (to.isValid() && at > to))
                continue;
            if ((!staffNo.isEmpty() && l.staffNo != staffNo) || (!depart.isEmpty() && l.departNo != depart))
                continue;
            // Keeps to the lines saved from the calling terminal.
            if (local && l.deviceNo != t.deviceNo)
                continue;
            const Staff *s = staffByNo(l.staffNo);
            QJsonArray &list = byDept[l.departNo];
            bool merged = false;
            // Combined form: a later line of the same item in the same department is added to the
            // existing row. Only "num" and "amount" grow, the other members stay those of the
            // first line. Two pieces at 10 followed by one free piece give 3 pieces, an amount of
            // 20 and still the price 10.
            if (oneItem) {
                for (int i = 0; i < list.size(); ++i) {
                    QJsonObject o = list.at(i).toObject();
                    if (o.value(QStringLiteral("itemNo")).toString() == l.itemCode) {
                        o.insert(QStringLiteral("num"), o.value(QStringLiteral("num")).toDouble() + l.qty);
                        o.insert(QStringLiteral("amount"),
                                 o.value(QStringLiteral("amount")).toDouble() + l.qty * l.price);
                        // `o` is a copy, so the changed row has to be written back into the array.
                        list[i] = o;
                        merged = true;
                    }
                }
            }
            if (!merged)
                list.append(QJsonObject{
                    {QStringLiteral("itemNo"), l.itemCode},
                    {QStringLiteral("itemName"), l.itemName},
                    {QStringLiteral("num"), l.qty},
                    {QStringLiteral("price"), l.price},
                    {QStringLiteral("unit"), l.unit},
                    {QStringLiteral("amount"), l.qty * l.price},
                    {QStringLiteral("createTime"), l.createTime},
                    {QStringLiteral("statusVal"), l.isFree ? QStringLiteral("赠送") : QStringLiteral("正常")},
                    {QStringLiteral("isParent"), false},
                    {QStringLiteral("cardNo"), oneItem ? QString() : l.cardNo},
                    {QStringLiteral("roomNo"), oneItem ? QString() : l.roomNo},
                    {QStringLiteral("staffNo"), l.staffNo},
                    {QStringLiteral("staffName"), s ? s->name : QString()}});
            // Summed from the lines themselves and not from the rows, so the totals are the same
            // in both forms.
            totals[l.departNo].first += l.qty;
            totals[l.departNo].second += l.qty * l.price;
        }
        // The combined form comes grouped by item category, the venue's choice of grouping;
        // otherwise the lines come flat.
        QJsonArray out;
        for (auto it = byDept.begin(); it != byDept.end(); ++it) {
            QJsonArray groups;
            if (oneItem) {
                // This `t` hides the terminal parameter of the same name, so any test on the
                // calling device has to happen before this loop.
                for (const QJsonValue &t : m_itemTypes) {
                    const QString type = str(t.toObject(), "code");
                    QJsonArray lines;
                    for (const QJsonValue &v : it.value()) {
                        const auto item = m_itemIndex.constFind(str(v.toObject(), "itemNo"));
                        // A row whose item is not in the catalogue, or whose type is not among
                        // m_itemTypes, lands in no group but still counts in the totals.
                        if (item != m_itemIndex.constEnd() && str(m_items.at(*item), "type") == type)
                            lines.append(v);
                    }
                    if (!lines.isEmpty())
                        groups.append(QJsonObject{{QStringLiteral("code"), type},
                                                  {QStringLiteral("name"), str(t.toObject(), "name")},
                                                  {QStringLiteral("list"), lines}});
                }
            }
            // The rows are in "parentList" for the combined form and in "list" for the flat one,
            // and the other stays empty. Departments without a matching line do not appear.
            out.append(QJsonObject{{QStringLiteral("departNo"), it.key()},
                                   {QStringLiteral("departName"), departName(it.key())},
                                   {QStringLiteral("totalNum"), totals.value(it.key()).first},
                                   {QStringLiteral("totalAmount"), totals.value(it.key()).second},
                                   {QStringLiteral("list"), oneItem ? QJsonArray() : it.value()},
                                   {QStringLiteral("parentList"), groups}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getHardCardAssessOrders")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        QJsonArray pending;
        QString techNo;
        for (const OrderLine &l : m_orders) {
            // Waiting for a rating are the card's service lines not yet marked by
            // "/assessHardCardOrders", which finds them again by the line id sent here as
            // "hardOrderId".
            if (l.cardNo == c->cardNo && l.isJsxm == QLatin1String("1") && !l.assessed) {
                // The count is cut to a whole number, so 1.5 goes out as 1.
                pending.append(QJsonObject{{QStringLiteral("hardOrderId"), l.lineId},
                                           {QStringLiteral("name"), l.itemName},
                                           {QStringLiteral("num"), int(l.qty)}});
                // The answer has room for one staff member; with several lines waiting it is the
                // one of the last.
                techNo = l.staffNo;
            }
        }
        if (pending.isEmpty())
            return Reply::fail(QStringLiteral("1096"), QStringLiteral("该手牌没有待评价的服务"));
        const Staff *s = staffByNo(techNo);
        return Reply::ok(QJsonObject{
            {QStringLiteral("assessInfos"), m_assessOptions},
            {QStringLiteral("assessOrders"), pending},
            {QStringLiteral("hardCardInfo"),
             QJsonObject{{QStringLiteral("cardNo"), c->cardNo}, {QStringLiteral("hardCardId"), c->uid}}},
            {QStringLiteral("staffUserInfo"),
             QJsonObject{{QStringLiteral("id"), s ? s->id : QString()}, {QStringLiteral("code"), techNo}}}});
    }
    if (call == QLatin1String("/assessHardCardOrders")) {
        const QJsonArray marks = data.value(QStringLiteral("hardOrderAssess")).toArray();
        if (marks.isEmpty())
            return Reply::fail(QStringLiteral("1097"), QStringLiteral("请选择评价"));
        // Only the fact that a line was rated is kept, not the rating itself. An id that matches
        // no line is passed over and the call still succeeds.
        for (const QJsonValue &m : marks) {
            const QString id = m.toObject().value(QStringLiteral("hardOrderId")).toString();
            for (OrderLine &l : m_orders) {
                if (l.lineId == id)
                    l.assessed = true;
            }
        }
        return Reply::ok();
    }
    // A fixed answer with both lists empty, whatever the call sends.
    if (call == QLatin1String("/getHardCardCallList"))
        return Reply::ok(QJsonObject{{QStringLiteral("waitCallInfos"), QJsonArray()},
                                     {QStringLiteral("callInfos"), QJsonArray()}});
    if (call == QLatin1String("/getMqttCallInfoDataByKey")) {
        // the calls kept under the key (a station's call topic), each card with its count
        QJsonArray out;
        // A key without kept calls gives an empty list. The rows come in hash order, so a reader
        // must not rely on their sequence.
        const QHash<QString, int> kept = m_callInfo.value(str(data, "key"));
        for (auto it = kept.begin(); it != kept.end(); ++it)
            out.append(QJsonObject{{QStringLiteral("cardNo"), it.key()},
                                   {QStringLiteral("hardCardType"), QString()},
                                   {QStringLiteral("callNum"), it.value()}});
        return Reply::ok(out);
    }
    // A fixed answer: the members are there for the reader, their values are empty.
    if (call == QLatin1String("/completeWaitCall"))
        return Reply::ok(QJsonObject{
            {QStringLiteral("staffUserInfo"),
             QJsonObject{{QStringLiteral("id"), QString()}, {QStringLiteral("code"), QString()}}},
            {QStringLiteral("hardCardInfo"),
             QJsonObject{{QStringLiteral("cardNo"), QString()}, {QStringLiteral("hardCardId"), QString()}}}});
    if (call == QLatin1String("/getHelpCallBashApiLogPageList"))
        return Reply::ok(QJsonObject{{QStringLiteral("total"), 0}, {QStringLiteral("list"), QJsonArray()}});
    // the wait-call operations and the start of a bath-assistance service
    return Reply::ok();
}

}   // namespace venue
