#include "modules/module1/OpenMassVm.h"

#include "services/Bba01Service.h"

#include <QPointer>

OpenMassVm::OpenMassVm(QObject *parent)
    : RoomPageVm(parent)
{
}

OpenMassVm::~OpenMassVm() = default;

void OpenMassVm::init(const QString &roomId, const QString &roomNo)
{
    m_roomId = roomId;
    m_roomNo = roomNo;
    if (usedRoomMod())
        getCardInfo(roomNo, QString());
}

void OpenMassVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    m_entry.enter(cardNo, rfid, pCardListModel());
}

void OpenMassVm::deleteCard(int index)
{
    pCardListModel()->deleteOne(index);
}

// No card is required here: the venue decides whether a room opens empty.
bool OpenMassVm::save()
{
    QPointer<OpenMassVm> self(this);
    const bool saved = submit(
        &Bba01Service::openMassRoom,
        [this](QJsonObject &request) {
            request = {{QStringLiteral("roomNo"), roomId()},
                       {QStringLiteral("cards"), roompage::cardNumbers(*pCardListModel())},
                       {QStringLiteral("hours"), hours()}};
            return QString();
        },
        {},
        [this](ApiRes &) {
            const QList<card_struct> cards = pCardListModel()->getAll();
            roompage::printOpenRoom(m_roomNo, QStringLiteral("按摩房"),
                                    cards.isEmpty() ? QString() : cards.first().cardNo, hours(), 0.0);
        });
    // Sent without an answer: the room may be open already; look before anything is sent again.
    if (!saved && self && saveOutcomeUnknown())
        return recheckUnknownOpening(roomId(), m_roomNo);
    return saved;
}
