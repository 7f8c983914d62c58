#include "common/CardMask.h"

#include <QHash>
#include <QReadWriteLock>
#include <QSet>
#include <QVector>

#include <algorithm>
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
QSet<QString> g_known;                       // ASCII spelling, upper case
QHash<quint32, QVector<QString>> g_byHead;   // the same spellings by their first characters
quint64 g_filter[kFilterBits / 64];          // heads that may be noted: most places need no look-up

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

// What card numbers and uids are made of: Latin letters and digits, full width too.
bool isRunChar(QChar c)
{
    return isLetter(c) || isDigit(c);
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

// How a uid is split when it is written in groups.
bool isUidSeparator(QChar c)
{
    return isHyphen(c) || c == QLatin1Char(' ') || c == QChar(0x3000) || c == QLatin1Char(':');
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

QString knownSpelling(const QStringRef &number)
{
    QString out(number.size(), Qt::Uninitialized);
    for (int i = 0; i < number.size(); ++i)
        out[i] = QChar(upperAscii(number.at(i)));
    return out;
}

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

// Letters that may stand right before a uid or a number ("NO", "ID", "CARD"): letters only, one of
// them at least no hex digit, so that no longer hex string is read as letters and a uid.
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

// What may stand right before a uid's digits in their stretch: such letters, "0x", or both.
bool isUidPrefix(const QString &text, int from, int to)
{
    if (to - from >= 2 && ascii(text.at(to - 2)) == QLatin1Char('0')
        && upperAscii(text.at(to - 1)) == ushort('X')) {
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

// A hyphen joins the stretch to a longer chain (a UUID, a date), a colon to more byte groups (a MAC
// address): then it is no card.
bool chainedBefore(const QString &text, int from)
{
    if (from < 2)
        return false;
    const QChar c = text.at(from - 1);
    if (isHyphen(c))
        return isRunChar(text.at(from - 2));
    return c == QLatin1Char(':') && byteGroupEndsAt(text, from - 1);
}

bool chainedAfter(const QString &text, int to)
{
    if (to + 1 >= text.size())
        return false;
    const QChar c = text.at(to);
    if (isHyphen(c))
        return isRunChar(text.at(to + 1));
    return c == QLatin1Char(':') && byteGroupBeginsAt(text, to + 1);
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
    // Byte groups split by colons ("3A:10:00:29"): two digits each, all of them; a time beside a word
    // ("since 09:03:15") is none.
    bool colons = false;
    for (int k = i; k < runs.size(); ++k) {
        if (k > i) {
            const Run &prev = runs.at(k - 1);
            const Run &run = runs.at(k);
            if (run.from != prev.to + 1 || !isUidSeparator(text.at(prev.to)))
                return 0;
            const bool colon = text.at(prev.to) == QLatin1Char(':');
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
        bool letter = tailLetter;
        bool hex = true;
        for (int p = from; p < first.to && hex; ++p) {
            hex = isHex(text.at(p));
            letter = letter || isHexLetter(text.at(p));
        }
        if (colons && (from != first.from || head != 2))
            return 0;
        if (hex && letter && (from == first.from || isUidPrefix(text, first.from, from))
            && !chainedAfter(text, runs.at(k).to)) {
            *digitsFrom = from;
            return k - i + 1;
        }
    }
    return 0;
}

// A noted number found at text[from, to) inside `run`: a number of its own, whatever letters or
// words stand beside it. Digits beside it make it part of a longer number (an order), and one
// joined to a hyphen (a date, a UUID), to a decimal point (an amount) or masked already is none.
bool standsAlone(const QString &text, const Run &run, int from, int to)
{
    if (from > run.from) {
        if (isDigit(text.at(from - 1)))
            return false;
    } else if (from > 0) {
        const QChar before = text.at(from - 1);
        if (before == QLatin1Char('*') || chainedBefore(text, from)
            || (before == QLatin1Char('.') && from >= 2 && isDigit(text.at(from - 2))))
            return false;
    }
    if (to < run.to)
        return !isDigit(text.at(to));
    if (to < text.size()) {
        const QChar after = text.at(to);
        if ((isHyphen(after) && to + 1 < text.size() && isRunChar(text.at(to + 1)))
            || (after == QLatin1Char('.') && to + 1 < text.size() && isDigit(text.at(to + 1))))
            return false;
    }
    return true;
}

bool spelledAt(const QString &text, int from, const QString &spelling)
{
    for (int k = 0; k < spelling.size(); ++k) {
        if (upperAscii(text.at(from + k)) != spelling.at(k).unicode())
            return false;
    }
    return true;
}

// Masks every noted number in `run`, appending what comes before each to `out` from `done` on.
void maskKnownIn(const QString &text, const Run &run, QString &out, int &done)
{
    quint32 head = 0;
    for (int p = run.from; p < run.to; ++p) {
        head = ((head << 6) | codeOf(text.at(p))) & kHeadMask;
        const int from = p - (kHeadChars - 1);
        if (from < run.from || from < done || !mayBeNoted(head))
            continue;
        const auto found = g_byHead.constFind(head);
        if (found == g_byHead.cend())
            continue;
        int longest = 0;
        for (const QString &spelling : found.value()) {
            const int to = from + spelling.size();
            if (spelling.size() > longest && to <= run.to && spelledAt(text, from, spelling)
                && standsAlone(text, run, from, to))
                longest = spelling.size();
        }
        if (longest == 0)
            continue;
        out.append(text.midRef(done, from - done));
        orv::appendMaskedCardNo(out, text.midRef(from, longest));
        done = from + longest;
        p = done - 1;
        head = 0;
    }
}

// The last four letters or digits of text[from, to), the separators of a split uid left out.
QString lastDigits(const QString &text, int from, int to)
{
    QString out;
    for (int i = to - 1; i >= from && out.size() < kShownChars; --i) {
        if (isRunChar(text.at(i)))
            out.prepend(text.at(i));
    }
    return out;
}

bool isMaskedChar(QChar c)
{
    return isRunChar(c) || c == QLatin1Char('*');
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    const QVector<Run> runs = runsOf(text);
    if (runs.isEmpty())
        return text;
    QReadLocker lock(&g_knownLock);
    const bool known = !g_known.isEmpty();
    QString out;
    int done = 0;
    for (int i = 0; i < runs.size();) {
        int from = -1;
        const int taken = uidAt(text, runs, i, &from);
        if (taken > 0) {
            const int end = runs.at(i + taken - 1).to;
            out.append(text.midRef(done, from - done));
            out.append(QLatin1String("****"));
            out.append(lastDigits(text, from, end));
            done = end;
            i += taken;
            continue;
        }
        if (known && runs.at(i).to - runs.at(i).from > kShownChars)
            maskKnownIn(text, runs.at(i), out, done);
        ++i;
    }
    if (done == 0)
        return text;
    out.append(text.midRef(done));
    return out;
}

void orv::noteCardNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.size() <= kShownChars || trimmed.size() > kMaxNumberChars)
        return;
    for (const QChar c : trimmed) {
        if (!isRunChar(c))
            return;
    }
    const QString spelling = knownSpelling(QStringRef(&trimmed));
    {
        QReadLocker lock(&g_knownLock);
        if (g_known.contains(spelling))
            return;
    }
    QWriteLocker lock(&g_knownLock);
    if (g_known.contains(spelling))
        return;
    if (g_known.size() >= kMaxKnown) {
        // a long day's cards: the newest count
        g_known.clear();
        g_byHead.clear();
        std::fill(std::begin(g_filter), std::end(g_filter), quint64(0));
    }
    g_known.insert(spelling);
    quint32 head = 0;
    for (int i = 0; i < kHeadChars; ++i)
        head = (head << 6) | codeOf(spelling.at(i));
    g_byHead[head].append(spelling);
    const int bit = filterBit(head);
    g_filter[bit / 64] |= quint64(1) << (bit % 64);
}

void orv::forgetCardNumbers()
{
    QWriteLocker lock(&g_knownLock);
    g_known.clear();
    g_byHead.clear();
    std::fill(std::begin(g_filter), std::end(g_filter), quint64(0));
}

QString orv::cutMasked(const QString &masked)
{
    if (masked.size() <= kMaxLoggedChars)
        return masked;
    int cut = kMaxLoggedChars;
    if (isMaskedChar(masked.at(cut - 1)) && isMaskedChar(masked.at(cut))) {
        int from = cut - 1;
        while (from > 0 && isMaskedChar(masked.at(from - 1)))
            --from;
        if (cut - from <= kMaxNumberChars)
            cut = from;   // a long stretch (a token, a filler) is cut where it stands
    }
    return masked.left(cut);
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
