#pragma once

// A read of a target counts only when the record names that target by its own key: the room's
// number for a room, the staff number for a technician, the card for a card. A success that
// carries an empty record ("data": {}) or another target's record tells nothing about ours, so
// every baseline and every probe treats it as unread.
//
//   if (!res || !res->data() || !orv::namesTarget(res->data()->roomNo(), roomNo))
//       return orv::Seen::Unread;

#include <QString>

namespace orv {

// Card numbers are found in any case; an empty key names nothing.
inline bool namesTarget(const QString &named, const QString &target)
{
    return !named.isEmpty() && named.compare(target, Qt::CaseInsensitive) == 0;
}

}   // namespace orv
