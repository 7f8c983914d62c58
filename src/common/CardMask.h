#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringRef>

#include <functional>

namespace orv {

// A staff card number alone logs an operator in and a hand card is a guest's charge key, so logs
// show only the last four characters of one longer than four. Four characters or fewer are printed
// on every receipt and read as they are.
// As maskCardNo(), appended to `out` (for long texts that mask many numbers).
inline void appendMaskedCardNo(QString &out, const QStringRef &card)
{
    if (card.size() <= 4) {
        out.append(card);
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

// A text (a server's message, a toast, a whole log line) as the log shows it. It is searched for
// noted numbers as written and as each way it reads (mask/TextReading.cpp), for uids by their shape
// as it reads with every layer read: percent-encoding ("%20", "%3a",
// "%E3%80%9C": UTF-8, either case) read, JSON string escapes ("\n", "\u5361", a surrogate pair) and
// HTML character references ("&#51;", "&#x33;", "&nbsp;", "&InvisibleTimes;": every name of every
// character that is neither a letter nor a digit) read, and both; what any of them finds is masked
// as written, the rest written as it stands, so a JSON text stays JSON. A "%", "\u" or "&#" written
// right before a number hides nothing; a text encoded twice ("%2520", "&amp;nbsp;") reads as the
// encoding it quotes.
// Masked to their last four characters are
// - every number noted with noteCardNumber(), wherever its characters stand in order, split by up to
//   three characters in a row that are neither letters nor digits (any Unicode class: blanks, dashes,
//   invisible marks, "/", "#", "〜", a line break, a tag character), whatever stands around it:
//   letters, digits, "-1", another copy ("手牌3A10002F-1号", "3A10002F3A10002F"). A raw double quote
//   ends a JSON string and splits nothing. One of digits only is hidden too, with the zeros that pad
//   it to a width ("012345678"), but not inside a longer number (an order, a time stamp:
//   "订单20261234567") nor beside a decimal point (an amount: "12345.00"), and it is not joined across
//   ":", "." or "," (times, amounts, lists, versions);
// - a card uid never noted: eight hex digits with a letter among them, any case, full width too,
//   also split by ":", "：" or by up to three blanks, dashes or invisible marks, in whole pairs of
//   characters ("3A-100029", "3A:10:00:29", "3A 10 00 29", "3A10 0029"; never a word's last letters
//   and a count: "code 1450844"), and right after letters such as "NO" or "ID" (also joined by a
//   dash: "NO-3A100029") or after "0x" ("NO3A100029", "0x3A100029", "0x3a:10:00:29"); one joined by
//   a dash to a longer chain (a UUID; "-1" is none), by ":" to more byte groups (a MAC address) or
//   with no mark to a masked number (the rest of a longer hex string) is no uid.
// What a masked number shows ("****" and four characters) stays as it is when the text is masked
// again, whatever follows it ("****9E720002" of "5A3C9E720002").
// Nothing else is touched: rooms, amounts, times, dates, counts, order numbers and numbers of four
// characters or fewer read as they are, whatever word stands beside them.
// The cost per character does not grow with the numbers noted.
QString maskCardsInText(const QString &text);

// A card number or uid the program read or was sent, or a staff number it sent or logged in with:
// masked in every text from now on. Numbers of four characters or fewer are not noted (they stay
// readable). At least 20,000 stay noted besides the kept ones: past that the least recently noted
// are forgotten first (a number noted again counts as new), never a kept one.
void noteCardNumber(const QString &number);
void noteCardNumbers(const QStringList &numbers);
// Notes `numbers` and keeps them, never forgotten while they are `owner`'s (what a call made outside
// any view model read); they replace what `owner` kept before, which may be forgotten from then on.
// Kept, in this order:
// - the logged-in operator's (keepOperatorNumbers()), always;
// - what the open screens show (keepShown()), 32,768 at most together with the next: never let go for
//   another owner's; what a screen shows (a call that read 64 numbers or fewer: its card, its operator
//   fields) before its lists: a screen's older lists let theirs go for its newest call, oldest first,
//   its older look-ups only for a look-up; of a list that does not fit,
//   the first that fit are kept and the rest noted (the newest noted, the last forgotten), kept as far
//   as they fit when the screen reads them again;
// - what calls made outside any view model read: the owners that kept theirs longest ago let theirs
//   go first, for anyone's.
void keepCardNumbers(const QString &owner, const QStringList &numbers);
// The logged-in operator's numbers (`what`: the code every call carries, the login's card or staff
// number): kept whatever else is, until `what` is kept again.
void keepOperatorNumbers(const QString &what, const QStringList &numbers);
// Forgets every noted number, kept ones too (tests).
void forgetCardNumbers();

// What an open screen shows stays noted while it shows it. A view model's calls run inside a
// ShownBy scope (orv::ask opens one around each), and keepShown() keeps the numbers a call read (its
// request's and its reply's) for the view model of the innermost scope, by call, until that call of
// the view model reads again or the view model goes. Outside any scope they are kept for the call
// alone, until it reads again.
void keepShown(const QString &call, const QStringList &numbers);
class ShownBy
{
public:
    explicit ShownBy(QObject *screen);
    ~ShownBy();
    ShownBy(const ShownBy &) = delete;
    ShownBy &operator=(const ShownBy &) = delete;

private:
    friend void keepShown(const QString &call, const QStringList &numbers);
    QPointer<QObject> m_screen;
    ShownBy *m_outer;
};

// Longest server text (a reply, a message, a push payload) a log line quotes whole.
constexpr int kMaxLoggedChars = 2048;
// Of a failure's message, the first part its short form quotes (what the log keeps of the failure when
// the disk has no room for the whole line).
constexpr int kBriefChars = 160;

// The first `maxChars` characters of a text masked already (maskCardsInText), less a number or the
// rest of a masked one that the cut would split.
QString cutMasked(const QString &masked, int maxChars = kMaxLoggedChars);

// How much of a text maskedHead() and messageForLog() read at most to give `maxChars` characters of
// it (masking shortens a text at times).
constexpr int maskedReach(int maxChars)
{
    return 16 * (maxChars + 4096);
}

// The first part of a text as a log line quotes it: masked (by `mask`, maskCardsInText unless told),
// then cut to `maxChars` (cutMasked). Only as much of the text is masked as the cut needs.
QString maskedHead(const QString &text, int maxChars);
using TextMask = std::function<QString(const QString &)>;
QString maskedHead(const QString &text, int maxChars, const TextMask &mask);

// A server's message (or a push payload) as a log line quotes it: masked as above (by `mask` when
// given), then cut to its first kMaxLoggedChars characters (cutMasked) with its length said.
QString messageForLog(const QString &message);
QString messageForLog(const QString &message, const TextMask &mask);

} // namespace orv
