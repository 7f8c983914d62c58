#pragma once

// The consumption receipt of saved lines and of a reprint, as print records.

#include "modules/module2/OrderLineModels.h"
#include "printing/PrintRecords.h"

#include <QList>
#include <QString>
#include <QVector>

class BatchUpdateDto;
class ReprintDto;

// Who and what a saved order names on its receipt.
struct ConsumeOrder
{
    bool onRoom = false;
    QString cardNo;   // the card the lines were saved on ("" for a room)
    QString roomNo;   // the room the lines were saved on ("" for a card)
    QString deskNo;
    QString operNo;
    QString operName;
    QString authNo;   // the supervisor who authorised the save, or ""
    QString authName;
};

consumer_print_struct consumeReceipt(const ConsumeOrder &order, const BatchUpdateDto &saved,
                                     const QVector<new_item_struct> &lines);
consumer_print_struct reprintReceipt(const QList<ReprintDto *> &lines, const QString &operNo,
                                     const QString &operName);
