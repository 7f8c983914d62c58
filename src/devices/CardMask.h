#pragma once

#include <QString>

namespace orv {

// A staff card number alone logs an operator in and a hand card is a guest's charge key, so logs
// show only their last four characters.
inline QString maskCardNo(const QString &card)
{
    if (card.size() <= 4)
        return QString(card.size(), QLatin1Char('*'));
    return QStringLiteral("****") + card.right(4);
}

} // namespace orv
