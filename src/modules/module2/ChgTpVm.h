#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "common/RowListModel.h"
#include "dto/queues/SelfOrderRecords.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QString>

// One package ticket a card may be changed to.
struct tp_struct
{
    QString name;
    QString id;
    double price = 0;
    bool isPackTicket = false;
    bool isSelected = false;
};

// The tickets of the change dialog; one of them chosen.
class ChgTpModel : public orv::RowListModel<tp_struct>
{
    Q_OBJECT

public:
    enum Roles { NameRole = 1, PriceRole, IsSelectedRole };

    explicit ChgTpModel(QObject *parent = nullptr);

    // One unselected row per non-null ticket, in the server's order; a reset.
    void update(const QList<TpInfoDto *> &list);
    // The row at `index` becomes the only selected one, in a reset; outside the rows nothing.
    void onSelect(int index);
    QList<tp_struct> getAll() const { return rows().toList(); }
};

// The package-ticket change of an ordered line: lists the tickets of the card's type and sends
// the one chosen. While its dialog is open it holds the staff card reader.
class ChgTpVm : public BaseObject
{
    Q_OBJECT
    ORV_MODEL(ChgTpModel, pTpList)
    ORV_PROPERTY_INIT(bool, isBtnEnabled, setIsBtnEnabled, true)

public:
    Q_INVOKABLE explicit ChgTpVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &cardId, const QString &cardType, const QString &orderId, int operType);
    Q_INVOKABLE void select(int index) { pTpList()->onSelect(index); }
    Q_INVOKABLE bool save();

private:
    QString m_cardId;
    QString m_cardType;
    QString m_orderId;
    int m_operType = 2;

    orv::CardListening m_cards{this, orv::CardListening::Staff};
};
