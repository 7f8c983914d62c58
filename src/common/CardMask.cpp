#include "common/CardMask.h"

#include <QReadWriteLock>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr int kMaxKnown = 4096;
constexpr int kMaxNumberChars = 32;
constexpr int kUidDigits = 8;
constexpr int kShownChars = 4;
// A masked message keeps at most a quarter of its length (a noted number of 32 characters shows
// eight), so its first kMaxLoggedChars characters come from no further than this.
constexpr int kMaskedChars = 16 * orv::kMaxLoggedChars;

// Noted numbers are found by their first five characters, each of them one of 36 (six bits).
constexpr int kHeadChars = kShownChars + 1;
constexpr quint32 kHeadMask = (1u << (6 * kHeadChars)) - 1;
constexpr int kFilterBits = 1 << 16;

QReadWriteLock g_knownLock;
QSet<QString> g_known;                // ASCII spelling, upper case
quint64 g_lengths = 0;                // bit n: a spelling of n characters is noted
quint64 g_filter[kFilterBits / 64];   // heads that may be noted: most places need no look-up

bool isFullWidthAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// A full-width digit or letter as its ASCII twin.
QChar ascii(QChar c)
{
    return isFullWidthAlnum(c) ? QChar(c.unicode() - 0xFEE0) : c;
}

bool isLetter(QChar c)
{
    const ushort u = ascii(c).unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isDigit(QChar c)
{
    const ushort u = ascii(c).unicode();
    return u >= '0' && u <= '9';
}

// What card numbers and uids are made of: Latin letters and digits, full width too. Every character
// of every log line passes here: ASCII is one look-up.
bool isRunChar(QChar c)
{
    static const auto ascii = [] {
        std::array<bool, 128> table{};
        for (int u = 0; u < 128; ++u)
            table[std::size_t(u)] = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
                || (u >= 'a' && u <= 'z');
        return table;
    }();
    const ushort u = c.unicode();
    return u < 128 ? ascii[u] : isFullWidthAlnum(c);
}

bool isHexLetter(QChar c)
{
    const ushort u = ascii(c).unicode();
    return (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

bool isHex(QChar c)
{
    return isDigit(c) || isHexLetter(c);
}

bool isHyphen(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0xFF0D);
}

bool isColon(QChar c)
{
    return c == QLatin1Char(':') || c == QChar(0xFF1A);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000);
}

// How a uid is split when it is written in groups.
bool isUidSeparator(QChar c)
{
    return isHyphen(c) || c == QLatin1Char(' ') || c == QChar(0x3000) || isColon(c);
}

// The marks that may split a number the program knows: these in any number; colons, full stops and
// commas (which also write times, amounts and lists) only in a number with a letter in it.
bool isSplitMark(QChar c)
{
    return isHyphen(c) || c == QLatin1Char('_') || c == QChar(0xFF3F);
}

bool isPunctMark(QChar c)
{
    switch (c.unicode()) {
    case ':':
    case 0xFF1A:
    case '.':
    case 0xFF0E:
    case 0x3002:
    case ',':
    case 0xFF0C:
    case 0x3001:
        return true;
    default:
        return false;
    }
}

bool isDecimalPoint(QChar c)
{
    return c == QLatin1Char('.') || c == QChar(0xFF0E);
}

// A letter or digit (full width too) in upper-case ASCII.
ushort upperAscii(QChar c)
{
    const ushort u = ascii(c).unicode();
    return u >= 'a' && u <= 'z' ? ushort(u - ('a' - 'A')) : u;
}

// 0-9 for a digit, 10-35 for a letter.
quint32 codeOf(QChar c)
{
    const ushort u = upperAscii(c);
    return u <= '9' ? quint32(u - '0') : quint32(u - 'A' + 10);
}

int filterBit(quint32 head)
{
    return int((head * 0x9E3779B1u) >> 16);
}

bool mayBeNoted(quint32 head)
{
    const int bit = filterBit(head);
    return (g_filter[bit / 64] >> (bit % 64)) & 1u;
}

void forgetAllLocked()
{
    g_known.clear();
    g_lengths = 0;
    std::fill(std::begin(g_filter), std::end(g_filter), quint64(0));
}

// ---- numbers the program knows, by value ------------------------------------------------------

// How the characters text[from, to) join the letters or digits on either side of them: not at all
// (Broken), or as a split of one number: a blank or two, or one mark with a blank on either side.
enum class Gap { None, Split, Punct, Broken };

Gap gapKind(const QString &text, int from, int to)
{
    if (from == to)
        return Gap::None;
    if (to - from > 3)
        return Gap::Broken;
    int i = from;
    if (isBlank(text.at(i)))
        ++i;
    Gap kind = Gap::Split;
    if (i < to && !isBlank(text.at(i))) {
        const QChar c = text.at(i);
        if (isPunctMark(c))
            kind = Gap::Punct;
        else if (!isSplitMark(c))
            return Gap::Broken;
        ++i;
    }
    if (i < to && isBlank(text.at(i)))
        ++i;
    return i == to ? kind : Gap::Broken;
}

// The letters and digits from text[from] on that one number may span, each gap between them one that
// may split it: in upper-case ASCII, where each ends, and how many stand before the first gap of
// marks (which a number of digits only may not span).
struct Chain
{
    QChar chars[kMaxNumberChars];
    int ends[kMaxNumberChars];
    int size = 0;
    int digitsSpan = 0;
};

Chain chainFrom(const QString &text, int from)
{
    Chain chain;
    const int n = text.size();
    chain.digitsSpan = -1;
    for (int p = from; chain.size < kMaxNumberChars;) {
        chain.chars[chain.size] = QChar(upperAscii(text.at(p)));
        chain.ends[chain.size++] = ++p;
        int next = p;
        while (next < n && next - p <= 3 && !isRunChar(text.at(next)))
            ++next;
        if (next >= n || !isRunChar(text.at(next)))
            break;
        const Gap gap = gapKind(text, p, next);
        if (gap == Gap::Broken)
            break;
        if (gap == Gap::Punct && chain.digitsSpan < 0)
            chain.digitsSpan = chain.size;
        p = next;
    }
    if (chain.digitsSpan < 0)
        chain.digitsSpan = chain.size;
    return chain;
}

bool allDigits(const QChar *chars, int size)
{
    return std::all_of(chars, chars + size,
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The same number spelled again from text[from] on.
bool spelledAgain(const QString &text, int from, const QChar *chars, int size)
{
    const Chain again = chainFrom(text, from);
    return again.digitsSpan >= size && std::equal(chars, chars + size, again.chars);
}

// A number with a letter in it is hidden whatever stands around it. One of digits only is no number
// of its own inside a longer one (an order, a time stamp) or beside a decimal point (an amount),
// unless the digits beside it are another copy of it.
bool standsApart(const QString &text, int from, int to, int lastEnd, const QChar *chars, int size)
{
    if (from > 0 && from != lastEnd) {
        const QChar before = text.at(from - 1);
        if (isDigit(before) || (isDecimalPoint(before) && from >= 2 && isDigit(text.at(from - 2))))
            return false;
    }
    if (to < text.size()) {
        const QChar after = text.at(to);
        if (isDigit(after) && !spelledAgain(text, to, chars, size))
            return false;
        if (isDecimalPoint(after) && to + 1 < text.size() && isDigit(text.at(to + 1)))
            return false;
    }
    return true;
}

// Where the longest noted number that begins at text[from] ends; -1 for none.
int knownAt(const QString &text, int from, int lastEnd)
{
    const Chain chain = chainFrom(text, from);
    for (int size = chain.size; size > kShownChars; --size) {
        if (!((g_lengths >> size) & 1u) || !g_known.contains(QString(chain.chars, size)))
            continue;
        if (!allDigits(chain.chars, size))
            return chain.ends[size - 1];
        if (size <= chain.digitsSpan
            && standsApart(text, from, chain.ends[size - 1], lastEnd, chain.chars, size))
            return chain.ends[size - 1];
    }
    return -1;
}

// The last four letters or digits of text[from, to), the marks of a split number left out.
QString lastDigits(const QString &text, int from, int to)
{
    QChar shown[kShownChars];
    int count = 0;
    for (int i = to - 1; i >= from && count < kShownChars; --i) {
        if (isRunChar(text.at(i)))
            shown[kShownChars - 1 - count++] = text.at(i);
    }
    return QString(shown + kShownChars - count, count);
}

void appendMasked(QString &out, const QString &text, int from, int to)
{
    out.append(QLatin1String("****"));
    out.append(lastDigits(text, from, to));
}

// Masks every noted number in `text` into `out`; false (and `out` untouched) when there is none.
// Holds g_knownLock. One pass: the last five letters or digits that a number may span (joined by
// gaps that may split one) are its head, looked up only when the filter lets them through.
bool maskKnown(const QString &text, QString &out)
{
    const int n = text.size();
    int done = 0;
    int lastEnd = -1;
    quint32 head = 0;
    unsigned chained = 0;   // letters and digits in the current chain
    int window[8] = {};     // where the last of them stand
    int previous = -1;      // the last letter or digit
    for (int p = 0; p < n; ++p) {
        const QChar c = text.at(p);
        if (!isRunChar(c))
            continue;
        if (previous + 1 < p && (p - previous > 4 || gapKind(text, previous + 1, p) == Gap::Broken))
            chained = 0;
        previous = p;
        head = ((head << 6) | codeOf(c)) & kHeadMask;
        window[chained & 7] = p;
        if (++chained < unsigned(kHeadChars) || !mayBeNoted(head))
            continue;
        const int from = window[(chained - kHeadChars) & 7];
        const int end = knownAt(text, from, lastEnd);
        if (end < 0)
            continue;
        if (done == 0)
            out.reserve(n + 8);
        out.append(text.midRef(done, from - done));
        appendMasked(out, text, from, end);
        done = lastEnd = end;
        p = end - 1;
        chained = 0;
        previous = -1;
    }
    if (lastEnd < 0)
        return false;
    out.append(text.midRef(done));
    return true;
}

// ---- uids by their shape ---------------------------------------------------------------------

// A maximal stretch of letters and digits.
struct Run
{
    int from;
    int to;
};

QVector<Run> runsOf(const QString &text)
{
    QVector<Run> runs;
    const int n = text.size();
    for (int i = 0; i < n;) {
        if (!isRunChar(text.at(i))) {
            ++i;
            continue;
        }
        const int from = i;
        while (i < n && isRunChar(text.at(i)))
            ++i;
        runs.append(Run{from, i});
    }
    return runs;
}

// Letters that may stand right before a uid ("NO", "ID", "CARD"): letters only, one of them at
// least no hex digit, so that no longer hex string is read as letters and a uid.
bool isLetterPrefix(const QString &text, int from, int to)
{
    bool nonHex = false;
    for (int i = from; i < to; ++i) {
        if (!isLetter(text.at(i)))
            return false;
        nonHex = nonHex || !isHexLetter(text.at(i));
    }
    return nonHex;
}

bool isZeroX(const QString &text, int at)
{
    return ascii(text.at(at)) == QLatin1Char('0') && upperAscii(text.at(at + 1)) == ushort('X');
}

// What may stand right before a uid's digits in their stretch: such letters, "0x", or both.
bool isUidPrefix(const QString &text, int from, int to)
{
    if (to - from >= 2 && isZeroX(text, to - 2)) {
        to -= 2;
        if (to == from)
            return true;
    }
    return isLetterPrefix(text, from, to);
}

// One or two hex digits: a byte written in hex.
bool isByteGroup(const QString &text, int from, int to)
{
    if (to - from < 1 || to - from > 2)
        return false;
    for (int i = from; i < to; ++i) {
        if (!isHex(text.at(i)))
            return false;
    }
    return true;
}

// A byte group's run ends at `to` / begins at `from`.
bool byteGroupEndsAt(const QString &text, int to)
{
    int from = to;
    while (from > 0 && isRunChar(text.at(from - 1)) && to - from <= 2)
        --from;
    return isByteGroup(text, from, to);
}

bool byteGroupBeginsAt(const QString &text, int from)
{
    int to = from;
    while (to < text.size() && isRunChar(text.at(to)) && to - from <= 2)
        ++to;
    return isByteGroup(text, from, to);
}

// One or two digits after a hyphen that end there ("3A10002F-1号", a piece of a card's number): no
// link of a chain.
bool isShortSuffix(const QString &text, int from)
{
    const int n = text.size();
    int to = from;
    while (to < n && isDigit(text.at(to)) && to - from <= 2)
        ++to;
    if (to - from > 2 || (to < n && isRunChar(text.at(to))))
        return false;
    return !(to + 1 < n && isHyphen(text.at(to)) && isRunChar(text.at(to + 1)));
}

// A hyphen joins the stretch to a longer chain (a UUID, a date), a colon to more byte groups (a MAC
// address): then it is no card.
bool chainedBefore(const QString &text, int from)
{
    if (from < 2)
        return false;
    const QChar c = text.at(from - 1);
    if (isHyphen(c))
        return isRunChar(text.at(from - 2));
    return isColon(c) && byteGroupEndsAt(text, from - 1);
}

bool chainedAfter(const QString &text, int to)
{
    if (to + 1 >= text.size())
        return false;
    const QChar c = text.at(to);
    if (isHyphen(c))
        return isRunChar(text.at(to + 1)) && !isShortSuffix(text, to + 1);
    return isColon(c) && byteGroupBeginsAt(text, to + 1);
}

// A uid beginning in runs[i]: the number of runs it spans (0 for none); *digitsFrom is where its
// digits begin in the first run (after letters such as "NO", or "0x").
int uidAt(const QString &text, const QVector<Run> &runs, int i, int *digitsFrom)
{
    const Run &first = runs.at(i);
    if (chainedBefore(text, first.from))
        return 0;
    int tail = 0;   // digits in the runs after the first
    bool tailLetter = false;
    // Byte groups split by colons ("3A:10:00:29", "0x3a:10:00:29"): two digits each, all of them; a
    // time beside a word ("since 09:03:15") is none.
    bool colons = false;
    for (int k = i; k < runs.size(); ++k) {
        if (k > i) {
            const Run &prev = runs.at(k - 1);
            const Run &run = runs.at(k);
            if (run.from != prev.to + 1 || !isUidSeparator(text.at(prev.to)))
                return 0;
            const bool colon = isColon(text.at(prev.to));
            if (k == i + 1)
                colons = colon;
            if (colon != colons || (colons && run.to - run.from != 2))
                return 0;
            for (int p = run.from; p < run.to; ++p) {
                if (!isHex(text.at(p)))
                    return 0;
                tailLetter = tailLetter || isHexLetter(text.at(p));
            }
            tail += run.to - run.from;
        }
        const int head = kUidDigits - tail;   // digits the first run gives
        if (head < 1)
            return 0;
        if (head > first.to - first.from)
            continue;
        const int from = first.to - head;
        if (colons && head != 2)
            continue;   // "0x3a:10:...": more groups to come
        if (colons && from != first.from && !(from == first.from + 2 && isZeroX(text, first.from)))
            return 0;
        bool letter = tailLetter;
        bool hex = true;
        for (int p = from; p < first.to && hex; ++p) {
            hex = isHex(text.at(p));
            letter = letter || isHexLetter(text.at(p));
        }
        if (hex && letter && (from == first.from || isUidPrefix(text, first.from, from))
            && !chainedAfter(text, runs.at(k).to)) {
            *digitsFrom = from;
            return k - i + 1;
        }
    }
    return 0;
}

QString maskUids(const QString &text)
{
    const QVector<Run> runs = runsOf(text);
    QString out;
    int done = 0;
    for (int i = 0; i < runs.size();) {
        int from = -1;
        const int taken = uidAt(text, runs, i, &from);
        if (taken == 0) {
            ++i;
            continue;
        }
        const int end = runs.at(i + taken - 1).to;
        out.append(text.midRef(done, from - done));
        appendMasked(out, text, from, end);
        done = end;
        i += taken;
    }
    if (done == 0)
        return text;
    out.append(text.midRef(done));
    return out;
}

bool isMaskedChar(QChar c)
{
    return isRunChar(c) || c == QLatin1Char('*');
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    QString known;
    {
        QReadLocker lock(&g_knownLock);
        if (g_known.isEmpty() || !maskKnown(text, known))
            known = text;
    }
    return maskUids(known);
}

void orv::noteCardNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.size() <= kShownChars || trimmed.size() > kMaxNumberChars)
        return;
    QString spelling(trimmed.size(), Qt::Uninitialized);
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (!isRunChar(c))
            return;
        spelling[i] = QChar(upperAscii(c));
    }
    {
        QReadLocker lock(&g_knownLock);
        if (g_known.contains(spelling))
            return;
    }
    QWriteLocker lock(&g_knownLock);
    if (g_known.contains(spelling))
        return;
    if (g_known.size() >= kMaxKnown)
        forgetAllLocked();   // a long day's cards: the newest count
    g_known.insert(spelling);
    quint32 head = 0;
    for (int i = 0; i < kHeadChars; ++i)
        head = (head << 6) | codeOf(spelling.at(i));
    g_lengths |= quint64(1) << spelling.size();
    const int bit = filterBit(head);
    g_filter[bit / 64] |= quint64(1) << (bit % 64);
}

void orv::forgetCardNumbers()
{
    QWriteLocker lock(&g_knownLock);
    forgetAllLocked();
}

QString orv::cutMasked(const QString &masked, int maxChars)
{
    if (masked.size() <= maxChars)
        return masked;
    int cut = maxChars;
    if (cut > 0 && isMaskedChar(masked.at(cut - 1)) && isMaskedChar(masked.at(cut))) {
        int from = cut - 1;
        while (from > 0 && isMaskedChar(masked.at(from - 1)))
            --from;
        if (cut - from <= kMaxNumberChars)
            cut = from;   // a long stretch (a token, a filler) is cut where it stands
    }
    return masked.left(cut);
}

QString orv::maskedHead(const QString &text, int maxChars)
{
    // Masked before the cut: a cut through a number not masked yet would keep a piece of it.
    return cutMasked(maskCardsInText(text.left(16 * maxChars)), maxChars);
}

QString orv::messageForLog(const QString &message)
{
    // The whole message is masked before the cut: masking shortens split uids, and a cut through one
    // not masked yet would keep a piece of it.
    const QString masked =
        maskCardsInText(message.size() > kMaskedChars ? message.left(kMaskedChars) : message);
    if (masked.size() <= kMaxLoggedChars && message.size() <= kMaskedChars)
        return masked;
    return cutMasked(masked)
        + QStringLiteral("...(message of %1 characters, the first %2 logged)")
              .arg(message.size())
              .arg(kMaxLoggedChars);
}
