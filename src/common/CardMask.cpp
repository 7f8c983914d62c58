#include "common/CardMask.h"

#include <QReadWriteLock>
#include <QSet>
#include <QVector>

namespace {

QReadWriteLock g_knownLock;
QSet<QString> g_known;   // ASCII spelling, upper case
constexpr int kMaxKnown = 4096;
constexpr int kMaxNumberChars = 32;
constexpr int kUidDigits = 8;
constexpr int kShownChars = 4;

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
    return isHyphen(c) || c == QLatin1Char(' ') || c == QChar(0x3000);
}

QString knownSpelling(const QStringRef &number)
{
    QString out(number.size(), Qt::Uninitialized);
    for (int i = 0; i < number.size(); ++i)
        out[i] = ascii(number.at(i)).toUpper();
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

// A hyphen joins the stretch to a longer chain (a UUID, a date): then it is no card.
bool chainedBefore(const QString &text, int from)
{
    return from >= 2 && isHyphen(text.at(from - 1)) && isRunChar(text.at(from - 2));
}

bool chainedAfter(const QString &text, int to)
{
    return to + 1 < text.size() && isHyphen(text.at(to)) && isRunChar(text.at(to + 1));
}

// A uid beginning in runs[i]: the number of runs it spans (0 for none); *digitsFrom is where its
// digits begin in the first run (after letters such as "NO").
int uidAt(const QString &text, const QVector<Run> &runs, int i, int *digitsFrom)
{
    const Run &first = runs.at(i);
    if (chainedBefore(text, first.from))
        return 0;
    int tail = 0;   // digits in the runs after the first
    bool tailLetter = false;
    for (int k = i; k < runs.size(); ++k) {
        if (k > i) {
            const Run &prev = runs.at(k - 1);
            const Run &run = runs.at(k);
            if (run.from != prev.to + 1 || !isUidSeparator(text.at(prev.to)))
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
        if (hex && letter && (from == first.from || isLetterPrefix(text, first.from, from))
            && !chainedAfter(text, runs.at(k).to)) {
            *digitsFrom = from;
            return k - i + 1;
        }
    }
    return 0;
}

// A noted number in `run`, whole or right after letters: where it begins, -1 for none. One joined
// to a hyphen (a date), to a decimal point (an amount) or masked already is left alone.
int knownAt(const QString &text, const Run &run)
{
    if (run.to - run.from > 2 * kMaxNumberChars)
        return -1;
    const QChar before = run.from > 0 ? text.at(run.from - 1) : QChar();
    const QChar after = run.to < text.size() ? text.at(run.to) : QChar();
    if (isHyphen(before) || isHyphen(after) || before == QLatin1Char('*'))
        return -1;
    if ((before == QLatin1Char('.') && run.from >= 2 && isDigit(text.at(run.from - 2)))
        || (after == QLatin1Char('.') && run.to + 1 < text.size() && isDigit(text.at(run.to + 1))))
        return -1;
    bool nonHex = false;   // in the letters before `from`
    for (int from = run.from; run.to - from > kShownChars; ++from) {
        if (from > run.from) {
            const QChar c = text.at(from - 1);
            if (!isLetter(c))
                return -1;
            nonHex = nonHex || !isHexLetter(c);
            if (!nonHex)
                continue;
        }
        if (g_known.contains(knownSpelling(text.midRef(from, run.to - from))))
            return from;
    }
    return -1;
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

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    const QVector<Run> runs = runsOf(text);
    if (runs.isEmpty())
        return text;
    QReadLocker lock(&g_knownLock);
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
        from = g_known.isEmpty() ? -1 : knownAt(text, runs.at(i));
        if (from >= 0) {
            out.append(text.midRef(done, from - done));
            appendMaskedCardNo(out, text.midRef(from, runs.at(i).to - from));
            done = runs.at(i).to;
        }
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
    if (g_known.size() >= kMaxKnown)
        g_known.clear();   // a long day's cards: the newest count
    g_known.insert(spelling);
}

void orv::forgetCardNumbers()
{
    QWriteLocker lock(&g_knownLock);
    g_known.clear();
}

QString orv::messageForLog(const QString &message)
{
    const QString masked = maskCardsInText(message.left(kMaxLoggedChars + 64));
    if (message.size() <= kMaxLoggedChars)
        return masked;
    return masked.left(kMaxLoggedChars)
        + QStringLiteral("...(message of %1 characters, the first %2 logged)")
              .arg(message.size())
              .arg(kMaxLoggedChars);
}
