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

// A text (a server's message, a toast, a whole log line) as the log shows it: a card or staff
// number shows its last four characters wherever it stands. Masked are a number named by a word
// before or after it ("手牌[0041]已在排队中", "3A100029手牌", "手牌为3A100029", "工号【801】", each
// of a list joined by ",", "，" or "、"), a token shaped like a card uid (eight hex digits with a
// letter among them, full-width too) and every number noted with noteCardNumber(). Amounts, times,
// dates and order numbers are kept as they stand.
QString maskCardsInText(const QString &text);

// A card number or uid the program read or was sent, or a staff number of the session: masked in
// every text from now on. Numbers shorter than three characters are not noted (they would mask
// counts and amounts).
void noteCardNumber(const QString &number);
// Forgets every noted number (tests).
void forgetCardNumbers();

// Longest server text (a reply, a message) a log line quotes whole.
constexpr int kMaxLoggedChars = 2048;

// A server's message as a log line quotes it: masked as above, and cut to its first
// kMaxLoggedChars characters with its length said.
QString messageForLog(const QString &message);

// A push payload as the log shows it: the "cardNo" members of a call list masked; any other payload
// that names a card shows only its length.
QString payloadForLog(const QString &payload);

} // namespace orv
