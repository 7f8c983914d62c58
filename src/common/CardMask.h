#pragma once

#include <QString>
#include <QStringRef>

namespace orv {

// A staff card number alone logs an operator in and a hand card is a guest's charge key, so logs
// show only their last four characters.
// As maskCardNo(), appended to `out` (for long texts that mask many numbers).
inline void appendMaskedCardNo(QString &out, const QStringRef &card)
{
    if (card.size() <= 4) {
        out.append(QString(card.size(), QLatin1Char('*')));
        return;
    }
    out.append(QLatin1String("****"));
    out.append(card.right(4));
}

inline QString maskCardNo(const QString &card)
{
    QString out;
    appendMaskedCardNo(out, QStringRef(&card));
    return out;
}

// A text (a server's message, a toast) as the log shows it: a card or staff number named in it
// ("手牌[0041]已在排队中", "[0012]手牌在…", "卡号:3A100029", "工号【801】") shows its last four
// characters, each of a comma-joined list too, as a member value is masked. Everything else is
// kept as it stands.
QString maskCardsInText(const QString &text);

// A push payload as the log shows it: the "cardNo" members of a call list masked; any other payload
// that names a card shows only its length.
QString payloadForLog(const QString &payload);

} // namespace orv
