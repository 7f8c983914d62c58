#pragma once

#include "app/pending/PendingOutcome.h"
#include "modules/module9/QueueV5Models.h"
#include "serializer/OrvProperty.h"

#include <QObject>
#include <QString>

// The add-to-queue dialog of the RuvaZ5 desk: a guest's hand card, a service item and either a
// place in the rotation (type "0") or a requested technician (type "1"), sent as one add. The
// dialog asks in that order; the view model takes any order and checks everything on submit. An add
// sent without an answer is not sent again while the queue is checked for the card's new entry
// (`adding`); seen, submitResult(true) ends the dialog as a success does.
class AddQueueVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    Q_PROPERTY(QString queueType READ queueType WRITE setQueueType NOTIFY queueTypeChanged FINAL)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_MODEL(RuvaZ5ItemModel, itemList)
    ORV_MODEL(QueneStaffModel, staffList)
    ORV_PROPERTY(QString, selectedItemNo, setSelectedItemNo)
    ORV_PROPERTY(QString, selectedItemName, setSelectedItemName)
    ORV_PROPERTY(QString, selectedStaffNo, setSelectedStaffNo)
    // The chosen row's state text: the rows carry no name.
    ORV_PROPERTY(QString, selectedStaffName, setSelectedStaffName)
    ORV_PENDING(adding, "v5Add", "加入排队")

public:
    Q_INVOKABLE explicit AddQueueVm(QObject *parent = nullptr);

    QString queueType() const { return m_queueType; }
    // A new type drops the chosen technician and his list; "1" with an item chosen reloads it.
    void setQueueType(const QString &type);

    // Loads the items and empties the technician list.
    Q_INVOKABLE void init();
    // Takes the card when the server knows it in state "1" or "2"; the card keeps its previous
    // value on every refusal. False when a card was given and not taken, so it is asked for again.
    Q_INVOKABLE bool validateCardNo(const QString &cardNo, const QString &cardUid);
    Q_INVOKABLE void onSelectItem(int index);
    Q_INVOKABLE void onSelectStaff(int index);
    Q_INVOKABLE void getCanAssignStaffListApi();
    Q_INVOKABLE void getItemListApi();
    Q_INVOKABLE void submit();

    // named by the system, not called yet
    // The technicians of this station's queue; the dialog lists the item's assignable ones.
    Q_INVOKABLE void getStaffListApi();
    // end of named, not called yet

signals:
    void queueTypeChanged();
    void submitResult(bool success);

private:
    void clearStaff();

    QString m_queueType = QStringLiteral("0");
};
