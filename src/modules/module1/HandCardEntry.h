#pragma once

#include <QList>
#include <QString>

class CardListModel;
class QObject;

// The hand-card entry the room pages share: a typed number is looked up on the server, a card
// already on the page or not usable is refused with a message, an idle card is registered first
// when the venue allows it, and the card joins the page's list as the server spells it.
//
//   HandCardEntry m_entry{this};                                   // reads the venue setting once
//   m_entry.enter(cardNo, rfid, pCardListModel());                  // the usual entry
//   m_entry.enterUnlisted(cardNo, rfid, pNewCardModel(), {pOldCardModel(), pNewCardModel()});
//
// Neither touches the page's busy flag. Both return true when a row was added.
class HandCardEntry
{
public:
    explicit HandCardEntry(QObject *owner);

    bool enter(const QString &cardNo, const QString &rfid, CardListModel *into);
    // The typed number is first tested against `listed` (in order) and refused without a server
    // call; the number the server answers is tested against `listed` again after the lookup.
    bool enterUnlisted(const QString &cardNo, const QString &rfid, CardListModel *into,
                       const QList<const CardListModel *> &listed);

    bool freeBox() const { return m_freeBox; }

private:
    bool lookUpAndAdd(const QString &cardNo, const QString &rfid, CardListModel *into,
                      const QList<const CardListModel *> &listed);

    QObject *m_owner;
    bool m_freeBox;
};

// The venue settings the room pages read when they are made; a configuration not loaded yet
// counts as the server's start values.
int roomOpenHours();           // bf_open_hours when above 0, else 1
bool isFreeBoxWhenOpenRoom();  // is_open_free_box_when_open_room set
