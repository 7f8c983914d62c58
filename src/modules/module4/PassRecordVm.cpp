/*
 * Fetches the pass log for the chosen dateType and shows it as rows. Both card reads are swallowed
 * here, so a swipe changes nothing while this view model holds the staff-card listening.
 */
#include "modules/module4/PassRecordVm.h"

#include "app/Ask.h"
#include "dto/queues/BathQueueRecords.h"
#include "services/Baa01Service.h"

PassRecordVm::PassRecordVm(QObject *parent)
    : BaseObject(parent)
    , m_cards(this, orv::CardListening::Staff)
{
}

void PassRecordVm::readingExec(QString number)
{
    Q_UNUSED(number)
}

void PassRecordVm::readingHandExec(QString number)
{
    Q_UNUSED(number)
}

bool PassRecordVm::getRecords()
{
    // One request covers the whole list: page 1 with at most 150 entries, so later ones are not
    // shown.
    const QJsonObject query{{QStringLiteral("dateType"), dateType()},
                            {QStringLiteral("page"), 1},
                            {QStringLiteral("limit"), 150}};
    const auto res = orv::ask(
        this, [&] { return Baa01Service::getInstance()->getBathQueuePassLog(query); },
        orv::AskOptions().requireData());
    if (!res)
        return false;
    QList<call_pass_struct> rows;
    if (res->data()) {
        // The row is filled by position, so these values must keep the field order of
        // call_pass_struct.
        for (const BathQueuePassLogDto *log : res->data()->list())
            rows.append({log->cardNo(), log->cardName(), log->createTime(), 0, log->ext(), log->operNo()});
    }
    pCallPass()->update(rows);
    return true;
}
