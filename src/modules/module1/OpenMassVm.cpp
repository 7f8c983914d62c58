#include "modules/module1/OpenMassVm.h"

#include "services/Bba01Service.h"


OpenMassVm::OpenMassVm(QObject *parent)
    : RoomPageVm(parent)
{
}

OpenMassVm::~OpenMassVm() = default;

void OpenMassVm::init(const QString &roomId, const QString &roomNo)
{
    m_roomId = roomId;
    m_roomNo = roomNo;
    m_pending.setTarget(roomId);
    if (usedRoomMod())
        getCardInfo(roomNo, QString());
}

bool OpenMassVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    return m_entry.enter(cardNo, rfid, pCardListModel());
}

void OpenMassVm::deleteCard(int index)
{
    pCardListModel()->deleteOne(index);
}

// No card is required here: the venue decides whether a room opens empty. Sent without an
// answer, the room is checked: open with the cards, the page is done without its receipt.
bool OpenMassVm::save()
{
    QStringList cards;
    return submit(
        &Bba01Service::openMassRoom,
        [&](QJsonObject &request) {
            const QJsonArray sent = roompage::cardNumbers(*pCardListModel());
            cards.clear();
            for (const QJsonValue &card : sent)
                cards << card.toString();
            request = {{QStringLiteral("roomNo"), roomId()},
                       {QStringLiteral("cards"), sent},
                       {QStringLiteral("hours"), hours()}};
            return QString();
        },
        SaveRule().pending(m_pending, roomId(),
                           [&] { return roompage::openingCheck(roomId(), m_roomNo, QStringLiteral("11"), cards); }),
        [this](ApiRes &) {
            const QList<card_struct> rows = pCardListModel()->getAll();
            roompage::printOpenRoom(m_roomNo, QStringLiteral("按摩房"),
                                    rows.isEmpty() ? QString() : rows.first().cardNo, hours(), 0.0);
        });
}
