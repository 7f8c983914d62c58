/*
 * Builds filled print records for the printer tests: orders, refunds, a room's opening and
 * leaving, work vouchers, end of service, and sales and stock reports. Each function returns a
 * fresh record by value, so a test may change its copy without affecting another. Small builders
 * make single lines, which the larger functions append to their lists; one order starts as a copy
 * of another and swaps some texts. Dates, numbers and names are fixed, so the printed text can be
 * compared exactly. Several texts are chosen by byte length, counting two bytes for a Chinese
 * character, to reach the edges of columns and lines.
 */
#pragma once

// Print records as the screens fill them, for the printer tests and the golden receipts.

#include "printing/PrintRecords.h"

#include <QVariant>

namespace printtest {

// Derives the price from the line's amount: 376 for 2 gives 188, and 36.75 for 12.25 gives 3. A
// quantity of 0 gives price 0 instead of a division by zero. In a refund both values are negative
// and the price comes out positive: -88 / -1 = 88.
inline consumer_item_struct item(const QString &name, double qty, double amount, const QString &staffNo = QString(),
                                 const QString &pzMode = QString(), const QString &isAdd = QStringLiteral("0"))
{
    consumer_item_struct i;
    i.itemName = name;
    i.qty = qty;
    i.amount = amount;
    i.price = qty != 0 ? amount / qty : 0;
    i.staffNo = staffNo;
    i.pzMode = pzMode;
    i.isAdd = isAdd;
    return i;
}

// A hand card's order: marks, a taste remark, a quantity that does not fit its column, a long
// operator name, a table and a room.
inline consumer_print_struct handCardOrder()
{
    consumer_print_struct r;
    r.orderKind = 1;
    r.orderArea = QStringLiteral("A区");
    r.orderDate = QStringLiteral("2026-12-14 09:12:30");
    r.cardNo = QStringLiteral("0A1B2C3D");
    r.roomNo = QStringLiteral("V808");
    r.deskNo = QStringLiteral("12");
    r.operNo = QStringLiteral("88012"); // the operator field is then 19 bytes and gets cut
    r.operName = QStringLiteral("欧阳娜娜");
    // The single-item test relies on exactly four lines in this order and looks for their names
    // one receipt at a time.
    r.items << item(QStringLiteral("足疗60分钟"), 1, 198, QStringLiteral("J015"), QStringLiteral("0"), QStringLiteral("1"));
    r.items << item(QStringLiteral("精油开背"), 2, 376, QStringLiteral("J102"), QStringLiteral("1"));
    r.items << item(QStringLiteral("柠檬红茶"), 12.25, 36.75);
    r.items.last().itemRemark = QStringLiteral("少冰,少糖");
    // With amount 0 the price is 0 / 1.5 = 0, while the quantity is still a fraction.
    r.items << item(QStringLiteral("果盘[赠送]"), 1.5, 0, QString(), QStringLiteral("9"), QStringLiteral("1"));
    return r;
}

// Texts holding printer commands and line breaks: ESC p (cash drawer) and GS V (cut) in item
// names, line breaks in an item remark and in the order remark.
inline consumer_print_struct controlCharOrder()
{
    // The indices below need the hand card order to keep at least three lines. Its fourth line and
    // the other fields stay as they were.
    consumer_print_struct r = handCardOrder();
    // The control characters are joined as single QChar values, so the zero sits inside the string
    // and does not end it. ESC p takes three parameter bytes; sent raw, the command would take 0,
    // 0x19 and also the 6 of the text behind it.
    r.items[0].itemName = QStringLiteral("足疗") + QChar(0x1B) + QStringLiteral("p") + QChar(0) + QChar(0x19)
        + QStringLiteral("60分钟");
    r.items[1].itemName = QStringLiteral("精油") + QChar(0x1D) + QStringLiteral("V") + QChar(0) + QStringLiteral("开背");
    // Both styles of line break occur in one remark, LF and CR LF; the order remark below has an
    // LF and a tab.
    r.items[2].itemRemark = QStringLiteral("少冰\n少糖\r\n多柠檬");
    r.remark = QStringLiteral("客人\n稍后结账\t谢谢");
    return r;
}

// A room's order without items or hand card.
inline consumer_print_struct emptyRoomOrder()
{
    // Card number, table and items keep their defaults. With single-item printing this record
    // gives no receipt at all, as there is no line to print.
    consumer_print_struct r;
    r.orderKind = 2;
    r.orderDate = QStringLiteral("2026-12-14 10:00:00");
    r.roomNo = QStringLiteral("888");
    r.operNo = QStringLiteral("7");
    r.operName = QStringLiteral("李");
    return r;
}

// Refund lines with and without an authoriser, and a remark of 100 bytes.
inline consumer_print_struct refundOrder()
{
    consumer_print_struct r;
    r.orderDate = QStringLiteral("2026-12-14 11:20:00");
    r.operNo = QStringLiteral("8801");
    r.operName = QStringLiteral("王");
    consumer_item_struct a = item(QStringLiteral("采耳"), -1, -88, QStringLiteral("J007"), QStringLiteral("2"));
    a.status = 2;
    a.origTime = QStringLiteral("2026-12-14 08:00:00");
    consumer_item_struct b = item(QStringLiteral("修脚"), -1, -68, QStringLiteral("J009"), QStringLiteral("3"));
    b.status = 2;
    b.origTime = QStringLiteral("2026-12-14 08:30:00");
    b.authNo = QStringLiteral("9001");
    b.authName = QStringLiteral("张经理");
    r.items << a << b;
    r.remark = QStringLiteral("客人对服务不满意，经店长同意退单。Refund approved at the front desk, guest left.");
    return r;
}

// No number at all, and a remark that repeats the same 42 bytes.
inline consumer_print_struct anonymousOrder()
{
    consumer_print_struct r;
    r.orderDate = QStringLiteral("2026-12-14 12:00:00");
    r.operNo = QStringLiteral("1");
    r.operName = QStringLiteral("A");
    r.items << item(QStringLiteral("矿泉水"), 2, 10);
    // Eleven Chinese characters make 22 bytes and the ASCII tail 20, together 42. Doubled, the
    // remark has 84 bytes, and a split after 42 gives two equal lines, of which neither may be
    // lost as a duplicate.
    const QString slice = QStringLiteral("同一句备注重复打印两次-Same note twice!!!!");
    r.remark = slice + slice;
    return r;
}

// Fee mode and preset hours come from the caller; the estimated fee stays 256.5 whatever they are.
inline open_room_print_struct openRoom(int feeMode = 0, double hours = 2)
{
    open_room_print_struct r;
    r.roomNo = QStringLiteral("V808");
    r.feeMode = feeMode;
    r.planName = QStringLiteral("按摩房");
    r.mainCardNo = QStringLiteral("0A1B2C3D");
    r.presetHours = hours;
    r.estimatedFee = 256.5;
    r.operNo = QStringLiteral("8801");
    r.operName = QStringLiteral("欧阳娜娜");
    r.openTime = QStringLiteral("2026-12-14 08:00:00");
    return r;
}

// The hours are passed in, not worked out from the times: 08:00 to 11:45 is the 3时45分 of
// elapsedText, while openHours is 4 by default. Other hours leave that text unchanged.
inline leave_room_print_struct leaveRoom(const QString &status, qint64 hours = 4)
{
    leave_room_print_struct r;
    r.roomNo = QStringLiteral("R12");
    r.roomName = QStringLiteral("(休闲大床房)");
    r.openTime = QStringLiteral("2026-12-14 08:00:00");
    r.leaveTime = QStringLiteral("2026-12-14 11:45:00");
    // Two cards share one comma-separated string; this is not a list.
    r.cardNos = QStringLiteral("0A1B2C3D,0A1B2C3E");
    r.openHours = hours;
    r.elapsedText = QStringLiteral("3时45分");
    r.roomStatus = status;
    r.planName = QStringLiteral("午夜休息套餐");
    r.operNo = QStringLiteral("8801");
    r.operName = QStringLiteral("欧阳娜娜");
    r.operTime = QStringLiteral("2026-12-14 11:45:00");
    return r;
}

// The surplus may be negative, as the -15 in recordFor(). Without clocks the item list stays empty
// while the other fields are filled.
inline end_server_print_struct voucher(int surplusMinutes, bool withClocks = true)
{
    end_server_print_struct r;
    r.techNo = QStringLiteral("J015");
    r.roomNo = QStringLiteral("V808");
    r.cardNo = QStringLiteral("0A1B2C3D");
    r.surplusMinutes = surplusMinutes;
    r.operNo = QStringLiteral("J015");
    if (withClocks) {
        js_item_struct a;
        a.itemName = QStringLiteral("足疗60分钟");
        a.clockText = QStringLiteral("轮钟");
        a.qty = 1;
        a.amount = 198;
        // Times as the server sends them for a clock; full date-times would push the suffix
        // past the 42nd byte.
        a.startTime = QStringLiteral("08:00");
        a.endTime = QStringLiteral("09:00");
        // Copying a keeps the item name, so both clocks are for the same service. The second
        // starts at 09:00, where the first ends.
        js_item_struct b = a;
        b.clockText = QStringLiteral("加钟");
        b.qty = 2;
        b.amount = 396.5;
        b.startTime = QStringLiteral("09:00");
        b.endTime = QStringLiteral("10:15");
        r.items << a << b;
    }
    return r;
}

// The times agree with each other: 08:00 to 09:05 is the 65 minutes of durationText, and the due
// time lies 5 minutes before the end. They are separate strings, so changing one means changing
// the others by hand.
inline js_server_print endService(bool withItems = true)
{
    js_server_print r;
    r.techNo = QStringLiteral("J015");
    r.positionNo = QStringLiteral("V808-2");
    r.cardNo = QStringLiteral("0A1B2C3D");
    r.startTime = QStringLiteral("2026-12-14 08:00:00");
    r.endTime = QStringLiteral("2026-12-14 09:05:00");
    r.dueTime = QStringLiteral("2026-12-14 09:00:00");
    r.durationText = QStringLiteral("65分钟");
    if (withItems) {
        r.items << item(QStringLiteral("足疗60分钟"), 1, 198);
        r.items << item(QStringLiteral("热毛巾"), 1.5, 15);
    }
    return r;
}

// Follows the price rule of item(): 1018.5 for 2.5 gives 407.4, and quantity 0 gives price 0. A
// framed line, such as a subtotal, is stored among the ordinary orders.
inline sell_sum_order_print_struct order(const QString &name, double qty, double amount, bool framed = false)
{
    sell_sum_order_print_struct o;
    o.itemName = name;
    o.qty = qty;
    o.amount = amount;
    o.price = qty != 0 ? amount / qty : 0;
    o.framed = framed;
    return o;
}

// Without areas the record still has its period and operator, but the area list is empty.
inline sell_sum_print_struct salesReport(bool withAreas = true)
{
    sell_sum_print_struct r;
    r.startTime = QStringLiteral("2026-12-14 00:00:00");
    r.endTime = QStringLiteral("2026-12-14 23:59:59");
    r.operNo = QStringLiteral("8801");
    if (!withAreas)
        return r;
    sell_sum_area_print_struct bar;
    bar.areaName = QStringLiteral("水吧");
    // The totals match the two sales below: 12 + 2.5 = 14.5 and 216 + 1018.5 = 1234.5. The framed
    // line repeats them and is not a third sale.
    bar.totalQty = 14.5;
    bar.totalAmount = 1234.5;
    bar.orders << order(QStringLiteral("柠檬红茶"), 12, 216);
    bar.orders << order(QStringLiteral("特级铁观音功夫茶大壶装"), 2.5, 1018.5); // 22 bytes: fits
    bar.orders << order(QStringLiteral("饮品小计"), 14.5, 1234.5, true);
    sell_sum_area_print_struct spa;
    spa.areaName = QStringLiteral("足疗区");
    // These totals are not the sum of the lines, whose amounts add up to 98 + 588 + 0 = 686. Code
    // that summed the lines itself would print another figure.
    spa.totalQty = 2500000;
    spa.totalAmount = 99999.99;
    spa.orders << order(QStringLiteral("中药足浴泡脚养生套餐ABC"), 1, 98);        // 23 bytes: own line
    spa.orders << order(QStringLiteral("Deluxe aromatherapy full body massage, 120 minutes"), 1, 588);
    spa.orders << order(QStringLiteral("修脚\n(含\n去死皮)"), 2500000, 0);
    r.areas << bar << spa;
    return r;
}

// The code is built from the quantity: 2.5 gives "C-2.5". QString::number keeps six significant
// digits here, so 2500000 gives "C-2.5e+06". Items with equal quantities get equal codes.
inline stock_item_print_struct stockItem(const QString &name, const QString &unit, double qty)
{
    stock_item_print_struct i;
    i.itemName = name;
    i.itemCode = QStringLiteral("C-") + QString::number(qty);
    i.unit = unit;
    i.qty = qty;
    return i;
}

// Without departments the function returns early, and both counts keep their defaults.
inline stock_print_struct stockReport(bool withDeparts = true)
{
    stock_print_struct r;
    r.operNo = QStringLiteral("8801");
    r.queryTime = QStringLiteral("2026-12-14 09:00:00");
    r.remark = QStringLiteral("备注: 已隐藏库存为 0 的项目");
    if (!withDeparts)
        return r;
    stock_depart_print_struct bar;
    bar.departName = QStringLiteral("水吧");
    // The counts are set by hand and must follow the lists: 4 items here and 1 in the kitchen make
    // the report's itemCount of 5.
    bar.itemCount = 4;
    bar.items << stockItem(QStringLiteral("矿泉水"), QStringLiteral("瓶"), 2.5);
    bar.items << stockItem(QStringLiteral("可乐\n(罐装)"), QStringLiteral("大瓶装五百毫升"), 2500000);
    bar.items << stockItem(QStringLiteral("进口零食大礼包(15袋)混合口味装"), QStringLiteral("包"), 3); // 30 bytes
    // An item without a name still counts as one of the four.
    bar.items << stockItem(QString(), QStringLiteral("个"), 1);
    stock_depart_print_struct kitchen;
    kitchen.departName = QStringLiteral("厨房");
    kitchen.itemCount = 1;
    // 100 bytes: "A" + 49 Chinese characters + "B"; a character would cross the 42nd byte.
    kitchen.items << stockItem(QStringLiteral("A") + QString(49, QChar(0x9762)) + QStringLiteral("B"),
                               QStringLiteral("kg"), 12.75);
    r.departs << bar << kitchen;
    r.departCount = 2;
    r.itemCount = 5;
    return r;
}

} // namespace printtest
