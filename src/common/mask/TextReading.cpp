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

// The HTML named references of blanks, dashes, invisible marks and punctuation, by name (sorted as
// ASCII). Those a number may be split by; none longer than the escapes a number's reach allows for.
struct NamedReference
{
    const char *name;
    uint value;
};
constexpr NamedReference kNamedReferences[] = {
    {"AMP", '&'},           {"CenterDot", 0xB7},     {"GT", '>'},           {"LT", '<'},
    {"MediumSpace", 0x205F}, {"NewLine", '\n'},      {"NoBreak", 0x2060},   {"NonBreakingSpace", 0xA0},
    {"QUOT", '"'},          {"Tab", '\t'},           {"ThinSpace", 0x2009}, {"UnderBar", '_'},
    {"VeryThinSpace", 0x200A}, {"ZeroWidthSpace", 0x200B}, {"amp", '&'},   {"apos", '\''},
    {"ast", '*'},           {"bsol", '\\'},          {"bull", 0x2022},      {"bullet", 0x2022},
    {"centerdot", 0xB7},    {"colon", ':'},          {"comma", ','},        {"commat", '@'},
    {"dash", 0x2010},       {"dollar", '$'},         {"emsp", 0x2003},      {"emsp13", 0x2004},
    {"emsp14", 0x2005},     {"ensp", 0x2002},        {"equals", '='},       {"excl", '!'},
    {"gt", '>'},            {"hairsp", 0x200A},      {"hellip", 0x2026},    {"horbar", 0x2015},
    {"hyphen", 0x2010},     {"ic", 0x2063},          {"it", 0x2062},        {"lbrack", '['},
    {"lcub", '{'},          {"lowbar", '_'},         {"lpar", '('},         {"lrm", 0x200E},
    {"lsqb", '['},          {"lt", '<'},             {"mdash", 0x2014},     {"midast", '*'},
    {"middot", 0xB7},        {"minus", 0x2212},       {"nbsp", 0xA0},        {"ndash", 0x2013},
    {"num", '#'},           {"numsp", 0x2007},       {"percnt", '%'},       {"period", '.'},
    {"plus", '+'},          {"puncsp", 0x2008},      {"quest", '?'},        {"quot", '"'},
    {"rbrack", ']'},        {"rcub", '}'},           {"rlm", 0x200F},       {"rpar", ')'},
    {"rsqb", ']'},          {"semi", ';'},           {"shy", 0xAD},         {"sol", '/'},
    {"thinsp", 0x2009},     {"verbar", '|'},         {"vert", '|'},         {"zwj", 0x200D},
    {"zwnj", 0x200C},
};
constexpr int kLongestReferenceName = 16;

constexpr bool namesInOrder()
{
    for (std::size_t k = 1; k < std::size(kNamedReferences); ++k) {
        const char *a = kNamedReferences[k - 1].name;
        const char *b = kNamedReferences[k].name;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b))
            return false;
    }
    return true;
}
static_assert(namesInOrder(), "looked up by halves");
// Those HTML also reads without the ";" ("&nbsp5678").
constexpr const char *kBareReferences[] = {"nbsp", "shy", "amp", "quot", "lt", "gt"};

// The named reference whose name is s[from, to), followed by ";"; 0 for none.
uint namedValue(const QString &s, int from, int to)
{
    const QStringRef name = s.midRef(from, to - from);
    const auto found = std::lower_bound(
        std::begin(kNamedReferences), std::end(kNamedReferences), name,
        [](const NamedReference &r, const QStringRef &n) { return QLatin1String(r.name) < n; });
    return found != std::end(kNamedReferences) && QLatin1String(found->name) == name ? found->value : 0;
}

// An HTML named reference at s[i] ("&nbsp;", "&ndash;", "&nbsp" before no letter): its length (0 for
// none) and the character.
int namedReferenceAt(const QString &s, int i, uint *written)
{
    const int n = s.size();
    int j = i + 1;
    while (j < n && j - i <= kLongestReferenceName && s.at(j).unicode() < 128 && asciiAlnum()[s.at(j).unicode()])
        ++j;
    if (j == i + 1)
        return 0;
    if (j < n && s.at(j) == QLatin1Char(';')) {
        const uint value = namedValue(s, i + 1, j);
        if (value != 0) {
            *written = value;
            return j + 1 - i;
        }
    }
    for (const char *bare : kBareReferences) {
        const QLatin1String name(bare);
        if (s.midRef(i + 1, name.size()) == name) {
            *written = namedValue(s, i + 1, i + 1 + name.size());
            return 1 + name.size();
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

bool readAsItSays(const QString &written, Reading *reading)
{
    Reading decoded;
    const bool percent = readLayer(written, percentAt, '%', '%', &decoded);
    const QString &source = percent ? decoded.text : written;
    if (!readLayer(source, escapeAt, '\\', '&', reading)) {
        if (!percent)
            return false;
        *reading = std::move(decoded);
        return true;
    }
    if (percent) {
        for (int &at : reading->at)
            at = decoded.at[std::size_t(at)];
    }
    return true;
}

}   // namespace orv::mask
