/*
 * Turns a typed or scanned hand card into a row of a page's list. Both entry points end in
 * lookUpAndAdd(), which asks the server for the card, tests for duplicates, then the state,
 * registers an idle card if needed and adds the row last. Each early return therefore leaves the
 * list unchanged.
 */
#include "modules/module1/HandCardEntry.h"

#include "app/Ask.h"
#include "app/UnknownSays.h"
#include "common/MyMessage.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/system/SysConfig1Dto.h"
#include "modules/module1/PickListModels.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

#include <QJsonObject>

namespace {

const char *const kAlreadyListed = "当前手牌已存在,不能重复添加";

// True when a row of the lists holds `number` in the field `member` (exact text).
bool listedIn(const QList<const CardListModel *> &lists, const QString &number, QString card_struct::*member)
{
    for (const CardListModel *list : lists) {
        const QList<card_struct> rows = list->getAll();
        for (const card_struct &row : rows) {
            if (row.*member == number)
                return true;
        }
    }
    return false;
}

void refuse(const QString &text)
{
    MyMessage::getInstance()->ShowError(text);
}

} // namespace

int roomOpenHours()
{
    const SysConfig1Dto *config = GlobalConfig::getInstance()->sysConfig1();
    const int hours = config ? config->bf_open_hours() : 1;
    return hours > 0 ? hours : 1;
}

bool isFreeBoxWhenOpenRoom()
{
    const SysConfig1Dto *config = GlobalConfig::getInstance()->sysConfig1();
    return config && config->is_open_free_box_when_open_room() != 0;
}

HandCardEntry::HandCardEntry(QObject *owner)
    : m_owner(owner)
    , m_freeBox(isFreeBoxWhenOpenRoom())
{
}

bool HandCardEntry::enter(const QString &cardNo, const QString &rfid, CardListModel *into)
{
    // The target list alone is searched for duplicates, and only after the server has answered.
    return lookUpAndAdd(cardNo, rfid, into, {into});
}

bool HandCardEntry::enterUnlisted(const QString &cardNo, const QString &rfid, CardListModel *into,
                                  const QList<const CardListModel *> &listed)
{
    // Compares the text as typed. If "7" is typed for a card the server calls "007", this test
    // passes and the one on the server's number catches it.
    if (listedIn(listed, cardNo, &card_struct::cardNo)) {
        refuse(QString::fromUtf8(kAlreadyListed));
        return false;
    }
    return lookUpAndAdd(cardNo, rfid, into, listed);
}

bool HandCardEntry::lookUpAndAdd(const QString &cardNo, const QString &rfid, CardListModel *into,
                                 const QList<const CardListModel *> &listed)
{
    // An empty argument is left out of the query rather than sent as an empty value.
    QJsonObject query;
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardNo"), cardNo);
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    auto res = orv::ask(m_owner, [&] { return Baa01Service::getInstance()->getHardCardDetail(query); });
    if (!res || !res->data())
        return false;
    const QString number = res->data()->cardNo();
    const QString status = res->data()->status();

    // A card already on the page is reported as such, whatever its state.
    if (listedIn(listed, number, &card_struct::cardId)) {
        refuse(QString::fromUtf8(kAlreadyListed));
        return false;
    }
    // States "1" and "2" go straight to the list. With m_freeBox off, any other state is refused;
    // with it on, a card in state "0" is registered first.
    const bool usable = status == QLatin1String("1") || status == QLatin1String("2");
    if (!usable && !m_freeBox) {
        refuse(QStringLiteral("[%1]手牌不处于可用状态").arg(number));
        return false;
    }
    if (!usable && status == QLatin1String("0")) {
        const QJsonObject idle{{QStringLiteral("cardNo"), number}};
        // it only opens the card (a repeat is refused once it is open): an unknown outcome is said,
        // the card is not taken, and entered again it reads as open or not
        auto saved = orv::ask(
            m_owner, [&] { return Baa01Service::getInstance()->SaveHandCard(idle); },
            orv::unknownSays(QStringLiteral("手牌%1登记").arg(number)));
        // The row is added only after a confirmed registration, so a failed save leaves no card on
        // the page that the server may not have opened.
        if (!saved)
            return false;
    }
    // Both fields get the server's number, because the test before the lookup reads cardNo and the
    // one after it reads cardId.
    card_struct row;
    row.cardId = number;
    row.cardNo = number;
    into->addOne(row);
    return true;
}
