#include "common/CardMask.h"

#include <QHash>
#include <QReadWriteLock>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

// A day at a large venue notes many thousands of hand cards: at least this many stay known, the least
// recently noted going first past kMaxKnown (down to kKeptAfterTrim), never a kept one (the operator's).
constexpr int kKeepAtLeast = 20000;
constexpr int kKeptAfterTrim = 20480;
constexpr int kMaxKnown = 24576;
static_assert(kKeptAfterTrim >= kKeepAtLeast && kMaxKnown > kKeptAfterTrim, "a trim keeps a day's numbers");
constexpr int kMaxKeptPerOwner = 16;
constexpr int kTableSize = 1 << 16;   // open addressing, well over twice the numbers kept
constexpr int kMaxNumberChars = 32;
constexpr int kUidDigits = 8;
constexpr int kShownChars = 4;
// A masked message keeps at most a quarter of its length (a noted number of 32 characters shows
// eight), so its first kMaxLoggedChars characters come from no further than this.
constexpr int kMaskedChars = 16 * orv::kMaxLoggedChars;

// Noted numbers are found by their first five characters, each of them one of 36 (six bits), through
// a filter of two bits a head: most places of a line need no look-up, however many numbers are noted.
constexpr int kHeadChars = kShownChars + 1;
constexpr quint32 kHeadMask = (1u << (6 * kHeadChars)) - 1;
constexpr int kFilterBitsLog2 = 20;
constexpr int kFilterBits = 1 << kFilterBitsLog2;

// The numbers the program knows, each by its ASCII spelling in upper case.
struct Known
{
    QVector<QString> spellings;         // by slot
    QVector<quint64> hashes;            // of each spelling
    QVector<quint64> used;              // when each was last noted (g_tick)
    quint64 lengths = 0;                // bit n: a spelling of n characters is noted
    QHash<QString, QStringList> kept;   // by owner: never forgotten
    // Slots by hash, open addressing.
    std::vector<int> table = std::vector<int>(kTableSize, -1);
};

QReadWriteLock g_knownLock;
Known g_known;
quint64 g_tick = 0;
quint64 g_filter[kFilterBits / 64];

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

bool isZero(QChar c)
{
    return ascii(c) == QLatin1Char('0');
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

// Characters past ASCII that are no letter of any script the log writes: the rest of the Latin-1
// block and the general punctuation, symbols and forms; the ideographs and kana of a message are not.
bool mayBeMark(ushort u)
{
    return u < 0x0300 || (u >= 0x1680 && u <= 0x206F) || u == 0x3000 || u >= 0xFE00;
}

// Every dash and hyphen (Unicode Pd): "-", "‐" to "―", "﹣", "－".
bool isHyphen(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return u == '-';
    return mayBeMark(u) && c.category() == QChar::Punctuation_Dash;
}

bool isColon(QChar c)
{
    return c == QLatin1Char(':') || c == QChar(0xFF1A);
}

// Any space (Unicode Zs: the no-break and narrow spaces too) and the tab.
bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return u == ' ' || u == '\t';
    return mayBeMark(u) && c.category() == QChar::Separator_Space;
}

// What may stand, alone or up to three in a row, between the characters of one number: any blank,
// dash or hyphen, an invisible format character (a zero-width space, a soft hyphen), a line break
// inside a message, an underscore.
bool isSplitChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '-' || u == '_';
    if (!mayBeMark(u))
        return false;
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Dash:
    case QChar::Other_Format:
        return true;
    default:
        return u == 0xFF3F || u == 0x0085;
    }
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

// The four characters after "****" are what a masked number shows: a text masked once (a server's
// message quoted in a record) is masked again as a whole line, and they are no number's beginning.
// Where they end; `at` when text[at] is none of them.
int maskedTailEnd(const QString &text, int at)
{
    if (at < 4 || text.at(at - 1) != QLatin1Char('*') || text.midRef(at - 4, 4) != QLatin1String("****"))
        return at;
    int end = at;
    while (end < text.size() && end - at < kShownChars && isRunChar(text.at(end)))
        ++end;
    return end;
}

constexpr quint64 kHashSeed = 14695981039346656037ull;

quint64 hashStep(quint64 hash, QChar c)
{
    return (hash ^ c.unicode()) * 1099511628211ull;
}

quint64 hashOf(const QChar *chars, int size)
{
    quint64 hash = kHashSeed;
    for (int i = 0; i < size; ++i)
        hash = hashStep(hash, chars[i]);
    return hash;
}

std::array<int, 2> filterBits(quint32 head)
{
    const quint64 mixed = quint64(head) * 0x9E3779B97F4A7C15ull;
    return {int(mixed >> (64 - kFilterBitsLog2)), int((mixed >> 20) & (kFilterBits - 1))};
}

bool mayBeNoted(quint32 head)
{
    for (const int bit : filterBits(head)) {
        if (!((g_filter[bit / 64] >> (bit % 64)) & 1u))
            return false;
    }
    return true;
}

quint32 headOf(const QString &spelling)
{
    quint32 head = 0;
    for (int i = 0; i < kHeadChars; ++i)
        head = (head << 6) | codeOf(spelling.at(i));
    return head;
}

// Holds g_knownLock. The slot of a spelling, -1 for none.
int slotOf(quint64 hash, const QChar *chars, int size)
{
    for (int at = int(hash & (kTableSize - 1));; at = (at + 1) & (kTableSize - 1)) {
        const int slot = g_known.table[std::size_t(at)];
        if (slot < 0)
            return -1;
        const QString &spelling = g_known.spellings.at(slot);
        if (g_known.hashes.at(slot) == hash && spelling.size() == size
            && std::equal(chars, chars + size, spelling.constData()))
            return slot;
    }
}

// Holds the write lock. Files a slot under its hash, its head in the filter, its length.
void indexLocked(int slot)
{
    const QString &spelling = g_known.spellings.at(slot);
    int at = int(g_known.hashes.at(slot) & (kTableSize - 1));
    while (g_known.table[std::size_t(at)] >= 0)
        at = (at + 1) & (kTableSize - 1);
    g_known.table[std::size_t(at)] = slot;
    g_known.lengths |= quint64(1) << spelling.size();
    for (const int bit : filterBits(headOf(spelling)))
        g_filter[bit / 64] |= quint64(1) << (bit % 64);
}

void forgetAllLocked()
{
    g_known = Known();
    std::fill(std::begin(g_filter), std::end(g_filter), quint64(0));
}

// Holds the write lock. The least recently noted numbers go, down to kKeptAfterTrim; kept ones stay.
void trimLocked()
{
    QSet<QString> kept;
    for (const QStringList &numbers : qAsConst(g_known.kept)) {
        for (const QString &number : numbers)
            kept.insert(number);
    }
    std::vector<int> order;
    order.reserve(std::size_t(g_known.spellings.size()));
    for (int slot = 0; slot < g_known.spellings.size(); ++slot) {
        if (!kept.contains(g_known.spellings.at(slot)))
            order.push_back(slot);
    }
    const std::size_t drop = std::size_t(qMax(0, g_known.spellings.size() - kKeptAfterTrim));
    if (drop == 0 || order.size() < drop)
        return;
    std::nth_element(order.begin(), order.begin() + std::ptrdiff_t(drop), order.end(),
                     [](int a, int b) { return g_known.used.at(a) < g_known.used.at(b); });
    std::vector<bool> gone(std::size_t(g_known.spellings.size()), false);
    for (std::size_t i = 0; i < drop; ++i)
        gone[std::size_t(order[i])] = true;
    Known left;
    left.kept = std::move(g_known.kept);
    for (int slot = 0; slot < g_known.spellings.size(); ++slot) {
        if (gone[std::size_t(slot)])
            continue;
        left.spellings.append(g_known.spellings.at(slot));
        left.hashes.append(g_known.hashes.at(slot));
        left.used.append(g_known.used.at(slot));
    }
    g_known = std::move(left);
    std::fill(std::begin(g_filter), std::end(g_filter), quint64(0));
    for (int slot = 0; slot < g_known.spellings.size(); ++slot)
        indexLocked(slot);
}

// A number's spelling as noted: upper-case ASCII; empty when it is no number to note.
QString spellingOf(const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.size() <= kShownChars || trimmed.size() > kMaxNumberChars)
        return QString();
    QString spelling(trimmed.size(), Qt::Uninitialized);
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (!isRunChar(c))
            return QString();
        spelling[i] = QChar(upperAscii(c));
    }
    return spelling;
}

// Holds the write lock. Notes a spelling, or marks it noted now.
void noteLocked(const QString &spelling)
{
    const quint64 hash = hashOf(spelling.constData(), spelling.size());
    const int known = slotOf(hash, spelling.constData(), spelling.size());
    if (known >= 0) {
        g_known.used[known] = ++g_tick;
        return;
    }
    if (g_known.spellings.size() >= kMaxKnown)
        trimLocked();
    g_known.spellings.append(spelling);
    g_known.hashes.append(hash);
    g_known.used.append(++g_tick);
    indexLocked(g_known.spellings.size() - 1);
}

// ---- numbers the program knows, by value ------------------------------------------------------

// How the characters text[from, to) join the letters or digits on either side of them: not at all
// (Broken), or as a split of one number: up to three blanks, dashes, invisible marks or line breaks,
// or one mark with a blank on either side.
enum class Gap { None, Split, Punct, Broken };

Gap gapKind(const QString &text, int from, int to)
{
    if (from == to)
        return Gap::None;
    if (to - from > 3)
        return Gap::Broken;
    bool split = true;
    for (int i = from; i < to && split; ++i)
        split = isSplitChar(text.at(i));
    if (split)
        return Gap::Split;
    int i = from;
    if (isBlank(text.at(i)))
        ++i;
    if (i >= to || !isPunctMark(text.at(i)))
        return Gap::Broken;
    ++i;
    if (i < to && isBlank(text.at(i)))
        ++i;
    return i == to ? Gap::Punct : Gap::Broken;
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
        if (next >= n || !isRunChar(text.at(next)) || maskedTailEnd(text, next) != next)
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
// unless the digits beside it are another copy of it, or zeros that pad it to a width ("012345678"):
// those are masked with it (*from moves to the first of them).
bool standsApart(const QString &text, int *from, int to, int lastEnd, const QChar *chars, int size)
{
    int start = *from;
    if (start > 0 && start != lastEnd) {
        while (start > qMax(0, lastEnd) && isZero(text.at(start - 1)))
            --start;
        if (start > 0 && start != lastEnd) {
            const QChar before = text.at(start - 1);
            if (isDigit(before) || (isDecimalPoint(before) && start >= 2 && isDigit(text.at(start - 2))))
                return false;
        }
    }
    if (to < text.size()) {
        const QChar after = text.at(to);
        if (isDigit(after) && !spelledAgain(text, to, chars, size))
            return false;
        if (isDecimalPoint(after) && to + 1 < text.size() && isDigit(text.at(to + 1)))
            return false;
    }
    *from = start;
    return true;
}

// A stretch of the text to mask.
struct Span
{
    int from;
    int to;
};
using Spans = QVarLengthArray<Span, 8>;

// The longest noted number that begins at text[from] (with the zeros that pad it); false for none.
bool knownAt(const QString &text, int from, int lastEnd, Span *found)
{
    const Chain chain = chainFrom(text, from);
    quint64 hashes[kMaxNumberChars + 1];
    hashes[0] = kHashSeed;
    for (int i = 0; i < chain.size; ++i)
        hashes[i + 1] = hashStep(hashes[i], chain.chars[i]);
    for (int size = chain.size; size > kShownChars; --size) {
        if (!((g_known.lengths >> size) & 1u) || slotOf(hashes[size], chain.chars, size) < 0)
            continue;
        const int end = chain.ends[size - 1];
        int start = from;
        if (allDigits(chain.chars, size)
            && (size > chain.digitsSpan || !standsApart(text, &start, end, lastEnd, chain.chars, size)))
            continue;
        *found = Span{start, end};
        return true;
    }
    return false;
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

// Where the noted numbers in `text` stand. Holds g_knownLock. One pass: the last five letters or
// digits that a number may span (joined by gaps that may split one) are its head, looked up only
// when the filter lets them through.
void findKnown(const QString &text, Spans &spans)
{
    const int n = text.size();
    int lastEnd = -1;
    quint32 head = 0;
    unsigned chained = 0;   // letters and digits in the current chain
    int window[8] = {};     // where the last of them stand
    int previous = -1;      // the last letter or digit
    for (int p = 0; p < n; ++p) {
        const QChar c = text.at(p);
        if (!isRunChar(c))
            continue;
        const int tail = maskedTailEnd(text, p);
        if (tail != p) {
            p = tail - 1;
            chained = 0;
            previous = -1;
            continue;
        }
        if (previous + 1 < p && (p - previous > 4 || gapKind(text, previous + 1, p) == Gap::Broken))
            chained = 0;
        previous = p;
        head = ((head << 6) | codeOf(c)) & kHeadMask;
        window[chained & 7] = p;
        if (++chained < unsigned(kHeadChars) || !mayBeNoted(head))
            continue;
        const int from = window[(chained - kHeadChars) & 7];
        Span found{};
        if (!knownAt(text, from, lastEnd, &found))
            continue;
        spans.append(found);
        lastEnd = found.to;
        p = found.to - 1;
        chained = 0;
        previous = -1;
    }
}

// ---- uids by their shape ---------------------------------------------------------------------

// A maximal stretch of letters and digits, none of them in a noted number found already nor shown by
// a masked one.
struct Run
{
    int from;
    int to;
};
using Runs = QVarLengthArray<Run, 64>;

Runs runsOf(const QString &text, const Spans &known)
{
    Runs runs;
    const int n = text.size();
    int next = 0;   // of the known spans
    for (int i = 0; i < n;) {
        if (next < known.size() && i >= known[next].from) {
            i = qMax(i, known[next++].to);
            continue;
        }
        if (!isRunChar(text.at(i))) {
            ++i;
            continue;
        }
        const int tail = maskedTailEnd(text, i);
        if (tail != i) {
            i = tail;
            continue;
        }
        const int from = i;
        const int limit = next < known.size() ? known[next].from : n;
        while (i < limit && isRunChar(text.at(i)))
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
    return isZero(text.at(at)) && upperAscii(text.at(at + 1)) == ushort('X');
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
// address): then it is no card. A word of letters before the hyphen ("NO-", "ID-") names it instead.
bool chainedBefore(const QString &text, int from)
{
    if (from < 2)
        return false;
    const QChar c = text.at(from - 1);
    if (isHyphen(c)) {
        if (!isRunChar(text.at(from - 2)))
            return false;
        int word = from - 2;
        while (word > 0 && isRunChar(text.at(word - 1)))
            --word;
        return !isLetterPrefix(text, word, from - 1);
    }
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

// How two runs of a uid written in groups are joined: one colon, or up to three blanks, dashes or
// invisible marks.
enum class UidGap { Broken, Split, Colon };

UidGap uidGap(const QString &text, int from, int to)
{
    if (to - from == 1 && isColon(text.at(from)))
        return UidGap::Colon;
    if (to <= from || to - from > 3)
        return UidGap::Broken;
    for (int i = from; i < to; ++i) {
        if (!isSplitChar(text.at(i)))
            return UidGap::Broken;
    }
    return UidGap::Split;
}

// A uid beginning in runs[i]: the number of runs it spans (0 for none); *digitsFrom is where its
// digits begin in the first run (after letters such as "NO", or "0x").
int uidAt(const QString &text, const Runs &runs, int i, int *digitsFrom)
{
    const Run &first = runs[i];
    if (chainedBefore(text, first.from))
        return 0;
    int tail = 0;   // digits in the runs after the first
    bool tailLetter = false;
    // Byte groups split by colons ("3A:10:00:29", "0x3a:10:00:29"): two digits each, all of them; a
    // time beside a word ("since 09:03:15") is none.
    bool colons = false;
    for (int k = i; k < runs.size(); ++k) {
        if (k > i) {
            const Run &prev = runs[k - 1];
            const Run &run = runs[k];
            const UidGap gap = uidGap(text, prev.to, run.from);
            if (gap == UidGap::Broken)
                return 0;
            const bool colon = gap == UidGap::Colon;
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
            && !chainedAfter(text, runs[k].to)) {
            *digitsFrom = from;
            return k - i + 1;
        }
    }
    return 0;
}

// The uids in `text` outside the noted numbers found (`known`), merged into `spans` in order.
void findUids(const QString &text, Spans &spans)
{
    const Runs runs = runsOf(text, spans);
    Spans uids;
    for (int i = 0; i < runs.size();) {
        int from = -1;
        const int taken = uidAt(text, runs, i, &from);
        if (taken == 0) {
            ++i;
            continue;
        }
        uids.append(Span{from, runs[i + taken - 1].to});
        i += taken;
    }
    if (uids.isEmpty())
        return;
    Spans all;
    std::merge(spans.cbegin(), spans.cend(), uids.cbegin(), uids.cend(), std::back_inserter(all),
               [](const Span &a, const Span &b) { return a.from < b.from; });
    spans = all;
}

bool isMaskedChar(QChar c)
{
    return isRunChar(c) || c == QLatin1Char('*');
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    Spans spans;
    {
        QReadLocker lock(&g_knownLock);
        if (!g_known.spellings.isEmpty())
            findKnown(text, spans);
    }
    findUids(text, spans);
    if (spans.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + 8);
    int done = 0;
    for (const Span &span : spans) {
        out.append(text.midRef(done, span.from - done));
        out.append(QLatin1String("****"));
        out.append(lastDigits(text, span.from, span.to));
        done = span.to;
    }
    out.append(text.midRef(done));
    return out;
}

void orv::noteCardNumber(const QString &number)
{
    const QString spelling = spellingOf(number);
    if (spelling.isEmpty())
        return;
    QWriteLocker lock(&g_knownLock);
    noteLocked(spelling);
}

void orv::keepCardNumbers(const QString &owner, const QStringList &numbers)
{
    QStringList spellings;
    for (const QString &number : numbers) {
        const QString spelling = spellingOf(number);
        if (!spelling.isEmpty() && !spellings.contains(spelling) && spellings.size() < kMaxKeptPerOwner)
            spellings.append(spelling);
    }
    QWriteLocker lock(&g_knownLock);
    for (const QString &spelling : qAsConst(spellings))
        noteLocked(spelling);
    if (spellings.isEmpty())
        g_known.kept.remove(owner);
    else
        g_known.kept.insert(owner, spellings);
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
