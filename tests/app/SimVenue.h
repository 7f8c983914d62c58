#pragma once

// The venue of the generated test of unknown outcomes (tst_pendinginterleavings): the state four
// kinds of check read, what the terminal's calls and other desks do to it, and the replies its
// reads give, good or spoiled. Plain data, no time: the simulation decides when anything happens.
//
//   room 301   a rest room; 加时 adds hours (a count judged against the hours read before)
//   room 302   an open room with hand cards; a leave takes them out (a presence judged by the cards)
//   card 0042  its order; a consumption save books lines (judged line by line against the order)
//   station 3  the bath desk's queue; a swipe of card 0025 adds it (one new entry of the card)

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sim {

inline const QString kStation = QStringLiteral("3");
inline const QString kAddRoom = QStringLiteral("301");
inline const QString kLeaveRoom = QStringLiteral("302");
inline const QString kCard = QStringLiteral("0042");
inline const QString kGuest = QStringLiteral("0025");

// How a read is answered.
enum class ReadReply { Good, Failed, Dropped, Gateway, Empty, Spoiled, OtherTarget };

struct Venue
{
    // room 301
    QString status301 = QStringLiteral("12");
    qint64 hours301 = 2;
    // room 302
    QString status302 = QStringLiteral("11");
    QStringList cards302{QStringLiteral("A1"), QStringLiteral("A2")};
    // card 0042's order
    struct Line
    {
        QString orderId;
        QString itemCode;
        double qty = 0;
    };
    QVector<Line> order;
    // station 3's waiting guests
    struct Entry
    {
        QString orderId;
        QString cardNo;
    };
    QVector<Entry> queue;
    int serial = 0;

    QString nextId(const char *prefix) { return QLatin1String(prefix) + QString::number(++serial); }

    static bool occupied(const QString &status)
    {
        return status == QLatin1String("11") || status == QLatin1String("12");
    }
    bool waiting(const QString &card) const
    {
        for (const Entry &e : queue) {
            if (e.cardNo == card)
                return true;
        }
        return false;
    }

    // -- changes, by the terminal or another desk; false: refused, nothing changed

    bool addHours(qint64 hours)
    {
        if (!occupied(status301))
            return false;
        hours301 += hours;
        return true;
    }
    // The cards leave room 302; the last one out leaves the room vacant.
    bool leave(const QStringList &cards)
    {
        if (!occupied(status302) || cards.isEmpty())
            return false;
        for (const QString &card : cards)
            cards302.removeAll(card);
        if (cards302.isEmpty())
            status302 = QStringLiteral("1");
        return true;
    }
    void reopen(const QStringList &cards)
    {
        status302 = QStringLiteral("11");
        cards302 = cards;
    }
    // The items of a save ({"itemCode", "num"} each) as new lines of the order.
    bool book(const QJsonArray &items)
    {
        for (const QJsonValue &v : items) {
            const QJsonObject item = v.toObject();
            order.append({nextId("L"), item.value(QStringLiteral("itemCode")).toString(),
                          item.value(QStringLiteral("num")).toDouble()});
        }
        return !items.isEmpty();
    }
    // A card already waiting is refused (the server's "10174").
    bool enqueue(const QString &card)
    {
        if (card.isEmpty() || waiting(card))
            return false;
        queue.append({nextId("Q"), card});
        return true;
    }
    bool dequeue(const QString &card)
    {
        for (int i = 0; i < queue.size(); ++i) {
            if (queue.at(i).cardNo == card) {
                queue.remove(i);
                return true;
            }
        }
        return false;
    }

    // -- the records the reads give

    QJsonObject roomDetail(const QString &roomNo) const
    {
        const bool add = roomNo == kAddRoom;
        QJsonArray cards;
        if (!add) {
            for (const QString &c : cards302)
                cards.append(QJsonObject{{QStringLiteral("cardNo"), c}});
        }
        return {{QStringLiteral("roomNo"), roomNo},
                {QStringLiteral("roomName"), roomNo},
                {QStringLiteral("status"), add ? status301 : status302},
                {QStringLiteral("hours"), add ? hours301 : 1},
                {QStringLiteral("startTime"), QStringLiteral("2026-12-14 09:00:00")},
                {QStringLiteral("cardList"), cards}};
    }
    QJsonObject cardOrder(const QString &cardNo) const
    {
        QJsonArray lines;
        double amount = 0;
        if (cardNo == kCard) {
            for (const Line &l : order) {
                lines.append(QJsonObject{{QStringLiteral("orderId"), l.orderId},
                                         {QStringLiteral("itemCode"), l.itemCode},
                                         {QStringLiteral("itemName"), l.itemCode},
                                         {QStringLiteral("qty"), l.qty},
                                         {QStringLiteral("price"), 10},
                                         {QStringLiteral("departNo"), QStringLiteral("D1")},
                                         {QStringLiteral("staffNo"), QStringLiteral("8001")}});
                amount += 10 * l.qty;
            }
        }
        return {{QStringLiteral("cardInfo"),
                 QJsonObject{{QStringLiteral("cardNo"), cardNo},
                             {QStringLiteral("status"), QStringLiteral("1")}}},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("orderList"), lines}};
    }
    QJsonObject queueLists() const
    {
        QJsonArray normal;
        for (const Entry &e : queue)
            normal.append(QJsonObject{{QStringLiteral("orderId"), e.orderId},
                                      {QStringLiteral("cardNo"), e.cardNo},
                                      {QStringLiteral("createTime"), QStringLiteral("2026-12-14 10:00:00")},
                                      {QStringLiteral("callCount"), 0}});
        return {{QStringLiteral("normalList"), normal},
                {QStringLiteral("heighList"), QJsonArray()},
                {QStringLiteral("passList"), QJsonArray()},
                {QStringLiteral("callList"), QJsonArray()}};
    }
};

}   // namespace sim
