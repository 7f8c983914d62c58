#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "app/pending/PendingOutcome.h"
#include "modules/module7/SelfOrderModels.h"
#include "serializer/OrvProperty.h"

// Self-service entries: each swipe or typed card records one portion of the venue's
// self-service item; the screen shows the terminal's entries and counts. A repeat records a second
// portion: an entry sent without an answer is checked on the card's count of entries.
class Module7Vm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PENDING(pending, "selfEntry", "自助录入")
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(int, totalCount, setTotalCount)
    ORV_MODEL(CardOrderModel, pOrderModel)
    ORV_MODEL(CardTypeModel, pCardTypeModel)

public:
    Q_INVOKABLE explicit Module7Vm(QObject *parent = nullptr);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    Q_INVOKABLE void init();
    // False only when the card could not be read (none given, refused or unknown), so the screen
    // asks for it again; an entry declined, refused or sent without an answer is a card read.
    Q_INVOKABLE bool doConsume(const QString &cardNo, const QString &rfid);

    void getSum();
    void getDetail();

    // The check of an entry on `cardNo` from its memo {"before": the card's entries read just before
    // the send}: exactly one more. Another count was made elsewhere and becomes the baseline, so this
    // entry, landing later, still shows. At send time and, by the restorer of kCheckKind, after a
    // restart.
    static const QString kCheckKind;
    static orv::Outcome entryCheck(const QString &cardNo, const QJsonObject &memo);

private:
    orv::CardListening m_cards;
};
