#pragma once

#include "common/CardMask.h"

// The pieces of the log mask (common/CardMask.h), shared between its files:
//   TextReading.cpp  a text as it reads (percent-encoding, JSON escapes, HTML references)
//   NumberBook.cpp   the numbers the program knows (noting, owners, keeping)
//   NumberMatch.cpp  where noted numbers and uids stand in a text (shapes, separators)

#include <QChar>
#include <QReadWriteLock>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <vector>

namespace orv::mask {

constexpr int kMaxNumberChars = 32;
constexpr int kUidDigits = 8;
constexpr int kShownChars = 4;
// Characters in a row that may split one number, and the UTF-16 units they take at most.
constexpr int kMaxSplit = 3;
constexpr int kMaxSplitUnits = 2 * kMaxSplit;
// How far into a text one number may reach: its characters and the marks between them, each written
// as an escape or a character reference at worst (the longest named one takes 33 characters). A
// text masked in part is cut this far from the end of what was masked, so no piece of a number the
// part cut through is shown.
constexpr int kNumberReach = 4096;
static_assert(orv::maskedReach(0) == 16 * kNumberReach, "masking reads past a number's reach");

// Noted numbers are found by their first five characters, each of them one of 36 (six bits), through
// a filter of two bits a head: most places of a line need no look-up, however many numbers are noted.
constexpr int kHeadChars = kShownChars + 1;
constexpr quint32 kHeadMask = (1u << (6 * kHeadChars)) - 1;
constexpr int kFilterBitsLog2 = 20;
constexpr int kFilterBits = 1 << kFilterBitsLog2;

// ---- characters --------------------------------------------------------------------------------

inline bool isFullWidthAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// A full-width digit or letter as its ASCII twin.
inline QChar ascii(QChar c)
{
    return isFullWidthAlnum(c) ? QChar(c.unicode() - 0xFEE0) : c;
}

inline bool isLetter(QChar c)
{
    const ushort u = ascii(c).unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

inline bool isDigit(QChar c)
{
    const ushort u = ascii(c).unicode();
    return u >= '0' && u <= '9';
}

inline bool isZero(QChar c)
{
    return ascii(c) == QLatin1Char('0');
}

inline const std::array<bool, 128> &asciiAlnum()
{
    static const auto table = [] {
        std::array<bool, 128> t{};
        for (int u = 0; u < 128; ++u)
            t[std::size_t(u)] = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        return t;
    }();
    return table;
}

// What card numbers and uids are made of: Latin letters and digits, full width too. Every character
// of every log line passes here: ASCII is one look-up.
inline bool isRunChar(QChar c)
{
    const ushort u = c.unicode();
    return u < 128 ? asciiAlnum()[u] : isFullWidthAlnum(c);
}

inline bool isHexLetter(QChar c)
{
    const ushort u = ascii(c).unicode();
    return (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

inline bool isHex(QChar c)
{
    return isDigit(c) || isHexLetter(c);
}

// The character at text[at], a surrogate pair read whole (*width 2).
inline uint codePointAt(const QString &text, int at, int *width)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    }
    *width = 1;
    return c.unicode();
}

// The character that ends at text[at - 1].
inline uint codePointBefore(const QString &text, int at, int *width)
{
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    }
    *width = 1;
    return c.unicode();
}

// A letter or digit (full width too) in upper-case ASCII.
inline ushort upperAscii(QChar c)
{
    const ushort u = ascii(c).unicode();
    return u >= 'a' && u <= 'z' ? ushort(u - ('a' - 'A')) : u;
}

// 0-9 for a digit, 10-35 for a letter.
inline quint32 codeOf(QChar c)
{
    const ushort u = upperAscii(c);
    return u <= '9' ? quint32(u - '0') : quint32(u - 'A' + 10);
}

// ---- a text as it reads (TextReading.cpp) ------------------------------------------------------


// A text with what its writing encodes read (percent-encoding, JSON string escapes, HTML character
// references), and where each of its characters stands in the text as written.
struct Reading
{
    QString text;
    std::vector<int> at;   // where text[i] begins in the written text; at[text.size()] is its size
};

// The ways a text reads besides as it is written, the one with every layer read first: its
// percent-encoding read and then its JSON escapes and HTML character references (an encoded query's
// JSON), its percent-encoding alone, its escapes and references alone. None when it holds nothing to
// read. Each is searched for noted numbers as the text as written is: a "%", "\u" or "&#" written
// right before a number reads as an escape of its first characters, and hides nothing.
using Readings = std::vector<Reading>;
void readingsOf(const QString &written, Readings *readings);

// ---- the numbers the program knows (NumberBook.cpp) --------------------------------------------

constexpr quint64 kHashSeed = 14695981039346656037ull;

inline quint64 hashStep(quint64 hash, QChar c)
{
    return (hash ^ c.unicode()) * 1099511628211ull;
}

inline quint64 hashOf(const QChar *chars, int size)
{
    quint64 hash = kHashSeed;
    for (int i = 0; i < size; ++i)
        hash = hashStep(hash, chars[i]);
    return hash;
}

inline std::array<int, 2> filterBits(quint32 head)
{
    const quint64 mixed = quint64(head) * 0x9E3779B97F4A7C15ull;
    return {int(mixed >> (64 - kFilterBitsLog2)), int((mixed >> 20) & (kFilterBits - 1))};
}

extern quint64 g_filter[kFilterBits / 64];

inline bool mayBeNoted(quint32 head)
{
    for (const int bit : filterBits(head)) {
        if (!((g_filter[bit / 64] >> (bit % 64)) & 1u))
            return false;
    }
    return true;
}

// Guards the book: read-locked while a text is searched.
QReadWriteLock &bookLock();
// Hold bookLock(). Whether nothing is noted; whether a spelling of `size` characters is; whether
// these characters (upper-case ASCII, hashed as `hash`) are a noted number.
bool bookIsEmpty();
bool lengthNoted(int size);
bool isNoted(quint64 hash, const QChar *chars, int size);

// ---- where numbers stand (NumberMatch.cpp) -----------------------------------------------------

// A stretch of the text to mask.
struct Span
{
    int from;
    int to;
};
using Spans = QVarLengthArray<Span, 8>;

// Where the noted numbers in `text` stand. Holds bookLock().
void findKnown(const QString &text, Spans &spans);
// The uids in `text` outside the noted numbers found (`spans`), merged into `spans` in order.
void findUids(const QString &text, Spans &spans);
// The last four letters or digits of text[from, to), the marks of a split number left out.
QString lastDigits(const QString &text, int from, int to);

}   // namespace orv::mask
