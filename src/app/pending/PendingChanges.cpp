// What a call may change, gathered by scope, and whether two calls' parts meet.

#include "app/pending/PendingChanges.h"

namespace orv {

Changes &Changes::in(const QString &scope, const QStringList &parts)
{
    auto it = m_parts.find(scope);
    if (it == m_parts.end()) {
        m_parts.insert(scope, parts);
        return *this;
    }
    // anything in it stays anything
    if (it->isEmpty() || parts.isEmpty()) {
        it->clear();
        return *this;
    }
    for (const QString &part : parts) {
        if (!it->contains(part))
            it->append(part);
    }
    return *this;
}

Changes &Changes::add(const Changes &more)
{
    for (auto it = more.m_parts.begin(); it != more.m_parts.end(); ++it)
        in(it.key(), it.value());
    return *this;
}

bool Changes::meet(const QStringList &a, const QStringList &b)
{
    if (a.isEmpty() || b.isEmpty())
        return true;
    // "calls:*" is any change of that kind (an entry not yet known)
    const auto same = [](const QString &x, const QString &y) {
        if (x == y)
            return true;
        const int colon = x.indexOf(QLatin1Char(':'));
        return colon > 0 && x.leftRef(colon + 1) == y.leftRef(colon + 1)
            && (x.midRef(colon + 1) == QLatin1String("*") || y.midRef(colon + 1) == QLatin1String("*"));
    };
    for (const QString &x : a) {
        for (const QString &y : b) {
            if (same(x, y))
                return true;
        }
    }
    return false;
}

}   // namespace orv
