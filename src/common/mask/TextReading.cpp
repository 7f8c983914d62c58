#include "common/mask/MaskParts.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace orv::mask {
namespace {

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The byte "%XX" (either case) at s[i] writes; -1 for none.
int percentByteAt(const QString &s, int i)
{
    if (i + 2 >= s.size() || s.at(i) != QLatin1Char('%'))
        return -1;
    const int high = hexValue(s.at(i + 1));
    const int low = hexValue(s.at(i + 2));
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// A character percent-encoded in UTF-8 at s[i] ("%20", "%3a", "%E3%80%9C"): how many characters it
// takes (0 for none: no "%XX", or bytes that are no UTF-8 character) and the character. A quote so
// written is the JSON text's own (an encoded query's JSON).
int percentAt(const QString &s, int i, uint *written)
{
    const int lead = percentByteAt(s, i);
    if (lead <= 0)
        return 0;
    int more = 0;
    uint value = 0;
    uint least = 0;
    if (lead < 0x80) {
        *written = uint(lead);
        return 3;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = uint(lead & 0x1F);
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = uint(lead & 0x0F);
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = uint(lead & 0x07);
        least = 0x10000;
    } else {
        return 0;
    }
    for (int k = 1; k <= more; ++k) {
        const int next = percentByteAt(s, i + 3 * k);
        if (next < 0x80 || next > 0xBF)
            return 0;
        value = (value << 6) | uint(next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || QChar::isSurrogate(value))
        return 0;
    *written = value;
    return 3 * (more + 1);
}

// A double quote the text writes as an escape or a reference: text, no JSON string's end.
constexpr ushort kQuoteRead = 0xFF02;

// The HTML named references whose character may split a number (blanks, dashes, invisible marks,
// punctuation, symbols), every name of each, as the standard lists them: generated, not typed.
struct NamedReference
{
    const char *name;
    uint value;
};
#include "common/mask/NamedReferences.inc"

template<std::size_t N>
constexpr bool namesInOrder(const NamedReference (&references)[N])
{
    for (std::size_t k = 1; k < N; ++k) {
        const char *a = references[k - 1].name;
        const char *b = references[k].name;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b))
            return false;
    }
    return true;
}
static_assert(namesInOrder(kNamedReferences) && namesInOrder(kBareReferences), "looked up by halves");

// The reference of `references` whose name is s[from, to); 0 for none.
template<std::size_t N>
uint namedValue(const NamedReference (&references)[N], const QString &s, int from, int to)
{
    const QStringRef name = s.midRef(from, to - from);
    const auto found = std::lower_bound(
        std::begin(references), std::end(references), name,
        [](const NamedReference &r, const QStringRef &n) { return QLatin1String(r.name) < n; });
    return found != std::end(references) && QLatin1String(found->name) == name ? found->value : 0;
}

// An HTML named reference at s[i] ("&nbsp;", "&ndash;", "&InvisibleTimes;"; one the standard reads
// without ";" as it does: "&nbsp5678", the longest name that fits): its length (0 for none) and the
// character.
int namedReferenceAt(const QString &s, int i, uint *written)
{
    const int n = s.size();
    int j = i + 1;
    while (j < n && j - i <= kLongestReferenceName && s.at(j).unicode() < 128 && asciiAlnum()[s.at(j).unicode()])
        ++j;
    if (j == i + 1)
        return 0;
    if (j < n && s.at(j) == QLatin1Char(';')) {
        const uint value = namedValue(kNamedReferences, s, i + 1, j);
        if (value != 0) {
            *written = value;
            return j + 1 - i;
        }
    }
    for (int end = qMin(j, i + 1 + kLongestBareReferenceName); end > i + 1; --end) {
        const uint value = namedValue(kBareReferences, s, i + 1, end);
        if (value != 0) {
            *written = value;
            return end - i;
        }
    }
    return 0;
}

// A JSON escape ("\n", "\"", "\u5361") or an HTML character reference ("&#51;", "&#x33;", the ";"
// left out too; "&nbsp;", "&ndash;") at s[i]: how many characters it takes (0 for none) and the
// character it writes (a "\u" escape of half a surrogate pair writes that half).
int escapeAt(const QString &s, int i, uint *written)
{
    const int n = s.size();
    if (s.at(i) == QLatin1Char('\\')) {
        if (i + 1 >= n)
            return 0;
        switch (s.at(i + 1).unicode()) {
        case '"':
            *written = kQuoteRead;
            return 2;
        case '\\':
        case '/':
            *written = s.at(i + 1).unicode();
            return 2;
        case 'b':
            *written = '\b';
            return 2;
        case 'f':
            *written = '\f';
            return 2;
        case 'n':
            *written = '\n';
            return 2;
        case 'r':
            *written = '\r';
            return 2;
        case 't':
            *written = '\t';
            return 2;
        case 'u': {
            if (i + 6 > n)
                return 0;
            uint value = 0;
            for (int k = i + 2; k < i + 6; ++k) {
                const int digit = hexValue(s.at(k));
                if (digit < 0)
                    return 0;
                value = value * 16 + uint(digit);
            }
            *written = value == '"' ? kQuoteRead : value;
            return 6;
        }
        default:
            return 0;
        }
    }
    if (s.at(i) != QLatin1Char('&') || i + 2 >= n)
        return 0;
    if (s.at(i + 1) != QLatin1Char('#')) {
        const int length = namedReferenceAt(s, i, written);
        if (length > 0 && *written == '"')
            *written = kQuoteRead;
        return length;
    }
    int j = i + 2;
    const bool hex = s.at(j) == QLatin1Char('x') || s.at(j) == QLatin1Char('X');
    if (hex)
        ++j;
    const int digits = j;
    uint value = 0;
    for (; j < n; ++j) {
        const int digit = hex
            ? hexValue(s.at(j))
            : (s.at(j).unicode() >= '0' && s.at(j).unicode() <= '9' ? s.at(j).unicode() - '0' : -1);
        if (digit < 0)
            break;
        if (value <= 0x10FFFF)
            value = value * (hex ? 16 : 10) + uint(digit);
    }
    if (j == digits || value == 0 || value > 0x10FFFF || QChar::isSurrogate(value))
        return 0;
    if (j < n && s.at(j) == QLatin1Char(';'))
        ++j;
    *written = value == '"' ? kQuoteRead : value;
    return j - i;
}

// One layer of writing read: what `decode` finds at each place (its length, 0 for none, and the
// character) in place of what writes it. False, and nothing read, when it finds nothing. Most lines
// hold nothing to read: they are only scanned.
template<class Decode>
bool readLayer(const QString &written, Decode decode, ushort lead1, ushort lead2, Reading *reading)
{
    const int n = written.size();
    const QChar *chars = written.constData();
    int first = 0;
    int length = 0;
    uint value = 0;
    for (; first < n; ++first) {
        const ushort u = chars[first].unicode();
        if ((u == lead1 || u == lead2) && (length = decode(written, first, &value)) > 0)
            break;
    }
    if (first == n)
        return false;
    QString &text = reading->text;
    std::vector<int> &at = reading->at;
    text.reserve(n);
    at.reserve(std::size_t(n) + 1);
    text.append(chars, first);
    for (int i = 0; i < first; ++i)
        at.push_back(i);
    for (int i = first; i < n;) {
        const ushort u = chars[i].unicode();
        if (i != first)
            length = u == lead1 || u == lead2 ? decode(written, i, &value) : 0;
        if (length == 0) {
            text.append(chars[i]);
            at.push_back(i++);
            continue;
        }
        if (QChar::requiresSurrogates(value)) {
            text.append(QChar(QChar::highSurrogate(value)));
            text.append(QChar(QChar::lowSurrogate(value)));
            at.push_back(i);
            at.push_back(i);
        } else {
            text.append(QChar(ushort(value)));
            at.push_back(i);
        }
        i += length;
    }
    at.push_back(n);
    return true;
}

}   // namespace

void readingsOf(const QString &written, Readings *readings)
{
    Reading percent;
    const bool hasPercent = readLayer(written, percentAt, '%', '%', &percent);
    // An encoded query's JSON: its escapes read after its percent-encoding.
    Reading both;
    if (hasPercent && readLayer(percent.text, escapeAt, '\\', '&', &both)) {
        for (int &at : both.at)
            at = percent.at[std::size_t(at)];
        readings->push_back(std::move(both));
    }
    if (hasPercent)
        readings->push_back(std::move(percent));
    Reading escapes;
    if (readLayer(written, escapeAt, '\\', '&', &escapes))
        readings->push_back(std::move(escapes));
}

}   // namespace orv::mask
