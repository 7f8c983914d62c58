/*
 * Turns a just-saved order, or the lines fetched for a reprint, into the print record that the
 * receipt printer takes. Module2Vm calls the first builder after the server has booked the save
 * and before it clears the screen, because the items come from the entry lines while date and area
 * come from the reply. The reprint uses the fetched records and the operator passed in. Both
 * builders return a value and leave printing to the caller.
 */
#include "modules/module2/ConsumeReceipt.h"

#include "dto/orders/OrderRecords.h"


consumer_print_struct consumeReceipt(const ConsumeOrder &order, const BatchUpdateDto &saved,
                                     const QVector<new_item_struct> &lines)
{
    consumer_print_struct record;
    record.orderKind = order.onRoom ? 2 : 1;
    record.orderArea = saved.orderArea();
    record.orderDate = saved.orderDate();
    record.cardNo = order.onRoom ? QString() : order.cardNo;
    // For a card the room can come from the server's reply alone; the order carries none.
    record.roomNo = order.onRoom ? order.roomNo : saved.roomNo();
    record.deskNo = order.deskNo;
    record.operNo = order.operNo;
    record.operName = order.operName;
    for (const new_item_struct &line : lines) {
        consumer_item_struct item;
        item.itemName = line.itemName;
        if (line.status == LineStatus::Gift)
            item.itemName += QStringLiteral("[赠送]");
        // Unrounded: the receipt rounds each figure and the total as the screen does.
        item.qty = line.num;
        // A refund line holds a negative quantity, so its amount is negative too: -2 at 30.00
        // gives -60.00.
        item.amount = line.num * line.price;
        item.staffNo = line.staffNo;
        item.pzMode = line.serviceType;
        if (line.isAdd != 0)
            item.isAdd = QStringLiteral("1");
        item.status = line.status;
        item.origTime = line.orgTime;
        item.authNo = order.authNo;
        item.authName = order.authName;
        if (!order.onRoom)
            item.itemRemark = tasteText(line.tagIds);
        record.items.append(item);
    }
    return record;
}

consumer_print_struct reprintReceipt(const QList<ReprintDto *> &lines, const QString &operNo,
                                     const QString &operName)
{
    consumer_print_struct record;
    record.orderKind = 1;
    record.operNo = operNo;
    record.operName = operName;
    for (const ReprintDto *line : lines) {
        if (!line)
            continue;
        // The last non-empty time wins; a blank one does not erase it.
        if (!line->createTime().isEmpty())
            record.orderDate = line->createTime();
        if (!line->num().isEmpty())
            record.cardNo = line->num();
        consumer_item_struct item;
        item.itemName = line->itemName();
        item.qty = line->qty();
        item.amount = line->amount();
        item.staffNo = line->staffNo();
        item.pzMode = line->pzMode();
        item.isAdd = line->workMode();
        record.items.append(item);
    }
    return record;
}
