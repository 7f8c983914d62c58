#include "modules/module1/LeaveRoomVm.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "dto/system/UserDto.h"
#include "modules/module1/RoomDetailVm.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "services/Bba01Service.h"

#include <QVariant>

#include <algorithm>

LeaveRoomVm::LeaveRoomVm(QObject *parent)
    : RoomPageVm(parent)
{
}

LeaveRoomVm::~LeaveRoomVm() = default;

// Every card leaves at first; in a rest room the first card takes the consumption.
bool LeaveRoomVm::init(RoomDetailDto *detail)
{
    if (!detail)
        return false;
    m_roomNo = detail->roomNo();
    m_pending.setTarget(m_roomNo);
    setStatus(detail->status());
    m_receipt.roomNo = detail->roomNo();
    m_receipt.roomName = detail->roomName();
    m_receipt.openTime = detail->startTime();
    m_receipt.openHours = detail->hours();
    m_receipt.elapsedText = RoomDetailVm::hoursAndMinutes(detail->openMins());
    m_receipt.roomStatus = detail->status();
    m_receipt.planName = detail->planName();
    QList<card_struct> rows = roompage::roomCardRows(detail, true);
    if (rows.isEmpty())
        return true;
    for (card_struct &row : rows) {
        row.isSelected = true;
        m_receipt.cardNos += row.cardNo + QLatin1Char(',');
    }
    pCardListModel()->upate(rows);
    if (status() == QLatin1String("12") && !rows.isEmpty())
        pCardListModel()->onChecked(0);
    return true;
}

void LeaveRoomVm::selectCard(int index)
{
    pCardListModel()->onSelected(index);
}

void LeaveRoomVm::selectConsumer(int index)
{
    pCardListModel()->onChecked(index);
}

// The checks come before the busy test. The receipt goes out once, after "操作成功" so that a
// print error stays on screen; the printer repeats it as often as the leave-receipt count says.
// Sent without an answer, the room is checked: once it is no longer open, or none of the leaving
// cards is in it, the leave is done (its receipt, when every card left, not printed).
bool LeaveRoomVm::save()
{
    QStringList leaving;
    QString bill;
    bool everyCard = false;
    return submit(
        &Bba01Service::leaveRoomNew,
        [&](QJsonObject &request) {
            const QJsonArray cards = roompage::selectedCardNumbers(*pCardListModel());
            const QString billCard = roompage::checkedCardNo(*pCardListModel());
            if (cards.isEmpty() && pCardListModel()->rowCount() > 0)
                return QStringLiteral("请选择需要离房的手牌");
            if (status() == QLatin1String("12") && billCard.isEmpty())
                return QStringLiteral("请选择需要计入消费的手牌");
            request = {{QStringLiteral("roomNo"), m_roomNo},
                       {QStringLiteral("status"), status()},
                       {QStringLiteral("cards"), cards}};
            if (!billCard.isEmpty())
                request.insert(QStringLiteral("billCard"), billCard);
            bill = billCard;
            leaving.clear();
            for (const QJsonValue &card : cards)
                leaving << card.toString();
            everyCard = leaving.size() == pCardListModel()->rowCount();
            return QString();
        },
        SaveRule().checksFirst().toastFirst().pending(m_pending, m_roomNo, [&] {
            const bool receipt = everyCard && GlobalConfig::getInstance()->leaveRoomPrintCount > 0;
            QJsonObject memo =
                roompage::roomMemo("left", m_roomNo, m_roomNo, QStringLiteral("房间%1已离房").arg(m_roomNo),
                                   {{QStringLiteral("cards"), QJsonArray::fromStringList(leaving)}});
            if (receipt)
                memo.insert(QStringLiteral("receipt"), QStringLiteral("退房单未打印"));
            if (!bill.isEmpty())
                memo.insert(QStringLiteral("bill"), bill);   // the card the room's time is booked on
            return roompage::storedRoomCheck(m_roomNo, memo);
        }),
        [this](LeaveRoomNew &res) {
            if (!res.data() || !res.data()->allleave()
                || GlobalConfig::getInstance()->leaveRoomPrintCount <= 0)
                return;
            const UserDto *user = GlobalConfig::getInstance()->userInfo();
            leave_room_print_struct receipt = m_receipt;
            receipt.operTime = roompage::nowText();
            receipt.leaveTime = receipt.operTime;
            receipt.operNo = user ? user->staffNo() : QString();
            receipt.operName = user ? user->staffName() : QString();
            if (receipt.cardNos.endsWith(QLatin1Char(',')))
                receipt.cardNos.chop(1);
            PosPrint::getInstance()->print(PosPrint::LeaveRoom, QVariant::fromValue(receipt), QString(),
                                           QString());
        });
}
