#include "common/CardMask.h"
#include "common/mask/MaskParts.h"

#include <QtGlobal>

#include <algorithm>
#include <numeric>

using namespace orv::mask;

namespace {

bool isMaskedChar(QChar c)
{
    return isRunChar(c) || c == QLatin1Char('*');
}

// `text` masked far enough that the first `maxChars` characters of the result begin as the whole
// text masked would; *whole tells whether all of it was masked. Masking mostly keeps a text's
// length, so a part a little longer than the cut is enough.
QString maskedFar(const QString &text, int maxChars, const orv::TextMask &mask, bool *whole)
{
    const int limit = orv::maskedReach(maxChars);
    for (int take = 2 * maxChars + kNumberReach;; take *= 2) {
        if (take >= text.size()) {
            *whole = true;
            return mask(text);
        }
        take = qMin(take, limit);
        const QString masked = mask(text.left(take));
        if (masked.size() >= maxChars + kNumberReach || take >= limit) {
            *whole = false;
            return masked;
        }
    }
}

// The cut of a text masked in part: short of the end of the part by a number's reach at least.
int partCut(const QString &masked, int maxChars, bool whole)
{
    return whole ? maxChars : qMax(0, qMin(maxChars, masked.size() - kNumberReach));
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    // Noted numbers are looked for as the text is written and as each way it reads: what any finds is
    // masked. Uids never read are looked for by their shape in the text as it reads with every layer
    // read (as written, a JSON text's "\u5361ABCD" has the shape of one).
    Readings readings;
    readingsOf(text, &readings);
    Spans found;   // as written, each with what it shows
    QVarLengthArray<QString, 8> shown;
    const auto search = [&](const QString &reads, const std::vector<int> *at, bool uids) {
        Spans spans;
        {
            QReadLocker lock(&bookLock());
            if (!bookIsEmpty())
                findKnown(reads, spans);
        }
        if (uids)
            findUids(reads, spans);
        // Where a character read stands as written: what is masked is replaced as written (escapes
        // and references with it), the rest stays as it stands.
        for (const Span &span : spans) {
            found.append(at ? Span{(*at)[std::size_t(span.from)], (*at)[std::size_t(span.to)]} : span);
            shown.append(lastDigits(reads, span.from, span.to));
        }
    };
    search(text, nullptr, readings.empty());
    for (std::size_t k = 0; k < readings.size(); ++k)
        search(readings[k].text, &readings[k].at, k == 0);
    if (found.isEmpty())
        return text;
    // Spans that meet are one; it shows what the one that reaches furthest shows.
    QVarLengthArray<int, 8> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return found[a].from < found[b].from || (found[a].from == found[b].from && found[a].to > found[b].to);
    });
    QString out;
    out.reserve(text.size() + 8);
    int done = 0;
    for (int k = 0; k < order.size();) {
        const int from = found[order[k]].from;
        int last = order[k];
        for (++k; k < order.size() && found[order[k]].from < found[last].to; ++k) {
            if (found[order[k]].to > found[last].to)
                last = order[k];
        }
        out.append(text.midRef(done, from - done));
        out.append(QLatin1String("****"));
        out.append(shown[last]);
        done = found[last].to;
    }
    out.append(text.midRef(done));
    return out;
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
    return maskedHead(text, maxChars, maskCardsInText);
}

QString orv::maskedHead(const QString &text, int maxChars, const TextMask &mask)
{
    // Masked before the cut: a cut through a number not masked yet would keep a piece of it.
    bool whole = false;
    const QString masked = maskedFar(text, maxChars, mask, &whole);
    return cutMasked(masked, partCut(masked, maxChars, whole));
}

QString orv::messageForLog(const QString &message)
{
    return messageForLog(message, maskCardsInText);
}

QString orv::messageForLog(const QString &message, const TextMask &mask)
{
    // Masked before the cut: masking shortens split uids, and a cut through one not masked yet would
    // keep a piece of it.
    bool whole = false;
    const QString masked = maskedFar(message, kMaxLoggedChars, mask, &whole);
    if (whole && masked.size() <= kMaxLoggedChars)
        return masked;
    return cutMasked(masked, partCut(masked, kMaxLoggedChars, whole))
        + QStringLiteral("...(message of %1 characters, the first %2 logged)")
              .arg(message.size())
              .arg(kMaxLoggedChars);
}
