#include "common/mask/MaskParts.h"

#include <algorithm>
#include <iterator>

namespace orv::mask {
namespace {


// What may stand, up to three in a row, between the characters of a number read: anything that is
// neither a letter nor a digit, of any script and any Unicode class. A raw double quote ends a JSON
// string (one written in the text reads as kQuoteRead).
bool splitsNumber(uint u)
{
    if (u < 128)
        return u != '"' && !asciiAlnum()[u];
    switch (QChar::category(u)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return false;
    default:
        return true;
    }
}

// Every dash and hyphen (Unicode Pd): "-", "‐" to "―", "﹣", "－", "〜", "֊".
bool isHyphen(uint u)
{
    if (u < 128)
        return u == '-';
    return QChar::category(u) == QChar::Punctuation_Dash;
}

bool isColon(uint u)
{
    return u == ':' || u == 0xFF1A;
}

// What splits a uid never read, up to three in a row: any blank (Unicode Zs, the tab), dash (Pd) or
// invisible format character (Cf: a zero-width space, a soft hyphen, a tag character), a line break,
// an underscore.
bool splitsUid(uint u)
{
    if (u < 128)
        return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '-' || u == '_';
    if (u == 0xFF3F || u == 0x0085)
        return true;
    switch (QChar::category(u)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Punctuation_Dash:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// The marks of times, amounts, lists and versions, which a number of digits only never spans.
bool isPunctMark(uint u)
{
    switch (u) {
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

// ---- numbers the program knows, by value ------------------------------------------------------

// How the characters text[from, to) join the letters or digits on either side of them: not at all
// (Broken), or as a split of one number: up to three characters that are neither letters nor digits,
// Punct when the marks of times, amounts or lists are among them.
enum class Gap { None, Split, Punct, Broken };

Gap gapKind(const QString &text, int from, int to)
{
    if (from == to)
        return Gap::None;
    if (to - from > kMaxSplitUnits)
        return Gap::Broken;
    int count = 0;
    bool punct = false;
    for (int i = from; i < to;) {
        int width = 1;
        const uint u = codePointAt(text, i, &width);
        if (++count > kMaxSplit || !splitsNumber(u))
            return Gap::Broken;
        punct = punct || isPunctMark(u);
        i += width;
    }
    return punct ? Gap::Punct : Gap::Split;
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
        while (next < n && next - p <= kMaxSplitUnits && !isRunChar(text.at(next)))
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


// The longest noted number that begins at text[from] (with the zeros that pad it); false for none.
bool knownAt(const QString &text, int from, int lastEnd, Span *found)
{
    const Chain chain = chainFrom(text, from);
    quint64 hashes[kMaxNumberChars + 1];
    hashes[0] = kHashSeed;
    for (int i = 0; i < chain.size; ++i)
        hashes[i + 1] = hashStep(hashes[i], chain.chars[i]);
    for (int size = chain.size; size > kShownChars; --size) {
        if (!lengthNoted(size) || !isNoted(hashes[size], chain.chars, size))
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

// Where the noted numbers in `text` stand. Holds bookLock(). One pass: the last five letters or
// digits that a number may span (joined by gaps that may split one) are its head, looked up only
// when the filter lets them through.
// ---- uids by their shape ---------------------------------------------------------------------

// A maximal stretch of letters and digits, none of them in a noted number found already nor shown by
// a masked one; glued when it touches one of those with no mark between (the rest of a longer
// string, no word of its own).
struct Run
{
    int from;
    int to;
    bool gluedBefore;
    bool gluedAfter;
};
using Runs = QVarLengthArray<Run, 64>;

Runs runsOf(const QString &text, const Spans &known)
{
    Runs runs;
    const int n = text.size();
    int next = 0;      // of the known spans
    int masked = -1;   // where the last masked stretch ended
    for (int i = 0; i < n;) {
        if (next < known.size() && i >= known[next].from) {
            i = qMax(i, known[next++].to);
            masked = i;
            continue;
        }
        if (!isRunChar(text.at(i))) {
            ++i;
            continue;
        }
        const int tail = maskedTailEnd(text, i);
        if (tail != i) {
            i = tail;
            masked = i;
            continue;
        }
        const int from = i;
        const int limit = next < known.size() ? known[next].from : n;
        while (i < limit && isRunChar(text.at(i)))
            ++i;
        runs.append(Run{from, i, from == masked, next < known.size() && i == limit});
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
    if (to >= n)
        return true;
    int width = 1;
    const uint after = codePointAt(text, to, &width);
    return !(isHyphen(after) && to + width < n && isRunChar(text.at(to + width)));
}

// A hyphen joins the stretch to a longer chain (a UUID, a date), a colon to more byte groups (a MAC
// address): then it is no card. A word of letters before the hyphen ("NO-", "ID-") names it instead.
bool chainedBefore(const QString &text, int from)
{
    if (from < 2)
        return false;
    int width = 1;
    const uint c = codePointBefore(text, from, &width);
    if (isHyphen(c)) {
        const int wordEnd = from - width;
        if (wordEnd < 1 || !isRunChar(text.at(wordEnd - 1)))
            return false;
        int word = wordEnd - 1;
        while (word > 0 && isRunChar(text.at(word - 1)))
            --word;
        return !isLetterPrefix(text, word, wordEnd);
    }
    return isColon(c) && byteGroupEndsAt(text, from - 1);
}

bool chainedAfter(const QString &text, int to)
{
    if (to + 1 >= text.size())
        return false;
    int width = 1;
    const uint c = codePointAt(text, to, &width);
    if (isHyphen(c))
        return to + width < text.size() && isRunChar(text.at(to + width)) && !isShortSuffix(text, to + width);
    return isColon(c) && byteGroupBeginsAt(text, to + 1);
}

// How two runs of a uid written in groups are joined: one colon, or up to three blanks, dashes or
// invisible marks.
enum class UidGap { Broken, Split, Colon };

UidGap uidGap(const QString &text, int from, int to)
{
    if (to <= from || to - from > kMaxSplitUnits)
        return UidGap::Broken;
    int width = 1;
    if (isColon(codePointAt(text, from, &width)) && to - from == 1)
        return UidGap::Colon;
    int count = 0;
    for (int i = from; i < to; i += width) {
        if (++count > kMaxSplit || !splitsUid(codePointAt(text, i, &width)))
            return UidGap::Broken;
    }
    return UidGap::Split;
}

// A uid beginning in runs[i]: the number of runs it spans (0 for none); *digitsFrom is where its
// digits begin in the first run (after letters such as "NO", or "0x").
int uidAt(const QString &text, const Runs &runs, int i, int *digitsFrom)
{
    const Run &first = runs[i];
    if (first.gluedBefore || chainedBefore(text, first.from))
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
            // Groups are whole pairs of characters ("3A 10 00 29", "3A10 0029").
            if (colon != colons || (colons && run.to - run.from != 2) || (run.to - run.from) % 2 != 0)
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
        // A uid in groups begins a word (or follows "0x") with a whole pair or pairs: never a word's
        // last letters and a count ("code 1450844", "reply of 1450844 bytes").
        if (k > i
            && (head % 2 != 0
                || (from != first.from && !(from == first.from + 2 && isZeroX(text, first.from)))))
            return 0;
        bool letter = tailLetter;
        bool hex = true;
        for (int p = from; p < first.to && hex; ++p) {
            hex = isHex(text.at(p));
            letter = letter || isHexLetter(text.at(p));
        }
        if (hex && letter && (from == first.from || isUidPrefix(text, first.from, from))
            && !runs[k].gluedAfter && !chainedAfter(text, runs[k].to)) {
            *digitsFrom = from;
            return k - i + 1;
        }
    }
    return 0;
}

}   // namespace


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
        if (previous + 1 < p
            && (p - previous - 1 > kMaxSplitUnits || gapKind(text, previous + 1, p) == Gap::Broken))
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

}   // namespace orv::mask
