#pragma once

// What a call of this terminal may change, so that no check takes another call's change for its
// own effect (PendingClaims.cpp).

#include <QMap>
#include <QString>
#include <QStringList>

namespace orv {

// What a call of this terminal may change, by scope: what a check reads ("room:301", a card's or
// a room's order, a technician, a desk's lists) and the parts of it ("status", "hours",
// "card:0011", "line:A01", "calls:E1"); "kind:*" is any change of that kind, and a scope named
// without parts may change in anything. Two calls whose parts meet in no scope may not be taken
// for each other.
//
//   orv::Changes().in(orv::changes::room("301"), {"status", "card:0011"})
//                 .in(orv::changes::order("card:0011"), {"line:*"})
class Changes
{
public:
    Changes &in(const QString &scope, const QStringList &parts = {});
    Changes &add(const Changes &more);
    bool isEmpty() const { return m_parts.isEmpty(); }
    bool touches(const QString &scope) const { return m_parts.contains(scope); }
    // The parts of `scope` it may change (empty: anything in it, or nothing when it does not touch it).
    QStringList partsIn(const QString &scope) const { return m_parts.value(scope); }
    QStringList scopes() const { return m_parts.keys(); }
    // Two lists of parts of one scope meet: either is empty (anything), or a part of each is the
    // same change ("kind:*" meets every part of that kind).
    static bool meet(const QStringList &a, const QStringList &b);

private:
    QMap<QString, QStringList> m_parts;   // an empty list: anything in the scope
};

// The scopes the screens' calls change: a room's state, a card's or a room's order (its lines), a
// technician's clock or service.
namespace changes {
inline QString room(const QString &roomNo) { return QStringLiteral("room:") + roomNo; }
// `target` as the consumption checks name it: "card:0011", "room:301" (a card in any case is one)
inline QString order(const QString &target)
{
    if (target.startsWith(QLatin1String("card:")))
        return QStringLiteral("order:card:") + target.mid(5).toUpper();
    return QStringLiteral("order:") + target;
}
inline QString staff(const QString &staffNo) { return QStringLiteral("staff:") + staffNo; }
// A card as a part of a room ("card:0011"; any case is one card).
inline QString card(const QString &cardNo) { return QStringLiteral("card:") + cardNo.toUpper(); }
}   // namespace changes

}   // namespace orv
