#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The records the screens fill and hand to PosPrint::print in a QVariant. Plain values; the
// top-level ones are registered as meta-types under their own names. Fields keep their order.

// One line of a consumption receipt (also the item lines of the end-of-service receipt).
struct consumer_item_struct
{
    QString itemName;            // as printed; callers append markers such as "[赠送]"
    double qty = 0;              // negative on refund lines
    double amount = 0;
    double price = 0;            // unit price, not printed on the consumption receipt
    QString staffNo;             // who performs the item
    QString pzMode;              // clock kind "0".."3" of a service item, "" for an ordinary item
    QString isAdd = QStringLiteral("0");   // "1": an added clock
    QString extFlag1 = QStringLiteral("0"); // filled by some screens, never printed
    QString extFlag2 = QStringLiteral("0"); // filled by some screens, never printed
    int status = 0;              // 2: a refund line
    QString origTime;            // time of the refunded line
    QString authNo;              // supervisor who authorised the line, or ""
    QString authName;
    QString itemRemark;
};

// Consumption receipt (kinds 4, 5, 7, 18).
struct consumer_print_struct
{
    int orderKind = 0;           // 2: booked on a room, else on a hand card
    QString orderArea;           // not printed
    QString orderDate;
    QString cardNo;
    QString roomNo;
    QString deskNo;
    QString operNo;
    QString operName;
    QString remark;              // remark of the whole order
    QList<consumer_item_struct> items;
};

// Room-opening receipt (kind 30).
struct open_room_print_struct
{
    QString roomNo;
    int feeMode = 0;             // 2 prints the estimated fee
    QString planName;
    QString mainCardNo;
    double presetHours = 0;
    double estimatedFee = 0;
    QString operNo;
    QString operName;            // not printed
    QString openTime;            // also the footer's time
};

// Room-leaving receipt (kind 38).
struct leave_room_print_struct
{
    QString roomNo;
    QString roomName;
    QString openTime;
    QString leaveTime;
    QString cardNos;             // joined by ","
    qint64 openHours = 0;
    QString elapsedText;
    QString roomStatus = QStringLiteral("0");   // "12": a rest room
    QString planName;
    QString operNo;
    QString operName;            // not printed
    QString operTime;            // not printed; the footer prints the current time
};

// One clock of a technician work voucher.
struct js_item_struct
{
    QString itemName;
    QString clockText;           // shown in angle brackets
    double price = 0;            // filled by some screens, never printed
    int qty = 0;
    double amount = 0;
    QString startTime;
    QString endTime;
};

// Technician work voucher (kinds 13, 14).
struct end_server_print_struct
{
    QString techNo;
    QString roomNo;
    QString cardNo;
    int surplusMinutes = 0;      // > 0 stopped early, < 0 over time
    QList<js_item_struct> items;
    QString operNo;
};

// End-of-service receipt (kind 50).
struct js_server_print
{
    QList<consumer_item_struct> items;
    QString techNo;
    QString positionNo;
    QString cardNo;
    QString startTime;
    QString endTime;
    QString dueTime;
    QString durationText;
};

struct sell_sum_order_print_struct
{
    QString itemName;
    QString itemExtra;           // filled by some screens, never printed
    double qty = 0;
    double price = 0;            // not printed
    double amount = 0;
    bool framed = false;         // set off by a dashed rule above and a double rule below
};

struct sell_sum_area_print_struct
{
    QString areaName;
    double totalQty = 0;
    double totalAmount = 0;
    QList<sell_sum_order_print_struct> orders;
};

// Area sales report (kind 16).
struct sell_sum_print_struct
{
    QString startTime;
    QString endTime;
    QString operNo;
    QList<sell_sum_area_print_struct> areas;
};

struct stock_item_print_struct
{
    QString itemName;
    QString itemCode;            // not printed
    QString unit;
    double qty = 0;
};

struct stock_depart_print_struct
{
    QString departName;
    int itemCount = 0;
    QList<stock_item_print_struct> items;
};

// Department stock report (kind 17).
struct stock_print_struct
{
    QString operNo;
    QString queryTime;           // not printed
    QString remark;              // printed when not empty
    int departCount = 0;
    int itemCount = 0;
    QList<stock_depart_print_struct> departs;
};

Q_DECLARE_METATYPE(consumer_print_struct)
Q_DECLARE_METATYPE(open_room_print_struct)
Q_DECLARE_METATYPE(leave_room_print_struct)
Q_DECLARE_METATYPE(end_server_print_struct)
Q_DECLARE_METATYPE(js_server_print)
Q_DECLARE_METATYPE(sell_sum_print_struct)
Q_DECLARE_METATYPE(stock_print_struct)

namespace orv {
// Registers the top-level records under their own names; PosPrint does it when it is built.
void registerPrintRecords();
} // namespace orv
