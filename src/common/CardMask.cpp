#include "common/CardMask.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// A day at a large venue notes many thousands of hand cards: at least this many stay known besides
// the kept ones, the least recently noted going first past kMaxKnown (down to kKeptAfterTrim).
constexpr int kKeepAtLeast = 20000;
constexpr int kKeptAfterTrim = 20480;
constexpr int kMaxKnown = 24576;
static_assert(kKeptAfterTrim >= kKeepAtLeast && kMaxKnown > kKeptAfterTrim, "a trim keeps a day's numbers");
// What the open screens and the calls made outside any keep, in all (a board of thousands of cards
// fits); the logged-in operator's few numbers come on top.
constexpr int kMaxKept = 32768;
constexpr int kMaxOperatorKept = 64;
constexpr int kTableSize = 1 << 17;   // open addressing, well over twice the numbers known
static_assert(kTableSize > 2 * (kMaxKnown + kMaxKept + kMaxOperatorKept), "the table stays sparse");
constexpr int kMaxNumberChars = 32;
constexpr int kUidDigits = 8;
constexpr int kShownChars = 4;
// Characters in a row that may split one number, and the UTF-16 units they take at most.
constexpr int kMaxSplit = 3;
constexpr int kMaxSplitUnits = 2 * kMaxSplit;
// How far into a text one number may reach: its characters and the marks between them, each written
// as an escape or a character reference at worst. A text masked in part is cut this far from the end
// of what was masked, so no piece of a number the part cut through is shown.
constexpr int kNumberReach = 2048;
static_assert(orv::maskedReach(0) == 16 * kNumberReach, "masking reads past a number's reach");

// Noted numbers are found by their first five characters, each of them one of 36 (six bits), through
// a filter of two bits a head: most places of a line need no look-up, however many numbers are noted.
constexpr int kHeadChars = kShownChars + 1;
constexpr quint32 kHeadMask = (1u << (6 * kHeadChars)) - 1;
constexpr int kFilterBitsLog2 = 20;
constexpr int kFilterBits = 1 << kFilterBitsLog2;

// The numbers the program knows, each by its ASCII spelling in upper case.
struct Known
{
    QVector<QString> spellings;   // by slot
    QVector<quint64> hashes;      // of each spelling
    QVector<quint64> used;        // when each was last noted (g_tick)
    QVector<int> keptBy;          // how many owners keep each
    QVector<quint64> keptAt;      // the keep that last named each (g_tick), to name each once
    int keptSlots = 0;            // slots some owner keeps
    quint64 lengths = 0;          // bit n: a spelling of n characters is noted
    // Who keeps numbers, in the order of what is kept: the logged-in operator's always, an open
    // screen's never let go for another owner's, what a call made outside any view model read first
    // to go.
    enum class Keeper { Operator, Screen, Other };
    struct Keep
    {
        QStringList numbers;     // as the owner gave them
        QStringList spellings;   // the distinct ones noted
        quint64 at = 0;          // when the owner kept them (g_tick)
        Keeper keeper = Keeper::Other;
        quintptr screen = 0;     // the view model of a screen's
        bool cut = false;        // some did not fit
    };
    QHash<QString, Keep> kept;   // by owner: never forgotten while kept
    int keptCount = 0;           // the spellings of every owner's list but the operator's
    int operatorCount = 0;       // the spellings of the operator's lists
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

const std::array<bool, 128> &asciiAlnum()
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
bool isRunChar(QChar c)
{
    const ushort u = c.unicode();
    return u < 128 ? asciiAlnum()[u] : isFullWidthAlnum(c);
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

// The character at text[at], a surrogate pair read whole (*width 2).
uint codePointAt(const QString &text, int at, int *width)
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
uint codePointBefore(const QString &text, int at, int *width)
{
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    }
    *width = 1;
    return c.unicode();
}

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

// ---- a text as it reads ----------------------------------------------------------------------------

// A text with what its writing encodes read (percent-encoding, JSON string escapes, HTML character
// references), and where each of its characters stands in the text as written.
struct Reading
{
    QString text;
    std::vector<int> at;   // where text[i] begins in the written text; at[text.size()] is its size
};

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

// The text as it reads: percent-encoding read first (an encoded query's JSON, its escapes with it),
// then JSON escapes and HTML character references. False (and nothing read) when it holds nothing
// to read.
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

// ---- the numbers the program knows -----------------------------------------------------------------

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

int slotOf(const QString &spelling)
{
    return slotOf(hashOf(spelling.constData(), spelling.size()), spelling.constData(), spelling.size());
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

// Holds the write lock. The least recently noted numbers no owner keeps go, down to kKeptAfterTrim
// of them.
void trimLocked()
{
    std::vector<int> order;
    order.reserve(std::size_t(g_known.spellings.size()));
    for (int slot = 0; slot < g_known.spellings.size(); ++slot) {
        if (g_known.keptBy.at(slot) == 0)
            order.push_back(slot);
    }
    if (order.size() <= std::size_t(kKeptAfterTrim))
        return;
    const std::size_t drop = order.size() - std::size_t(kKeptAfterTrim);
    std::nth_element(order.begin(), order.begin() + std::ptrdiff_t(drop), order.end(),
                     [](int a, int b) { return g_known.used.at(a) < g_known.used.at(b); });
    std::vector<bool> gone(std::size_t(g_known.spellings.size()), false);
    for (std::size_t i = 0; i < drop; ++i)
        gone[std::size_t(order[i])] = true;
    Known left;
    left.kept = std::move(g_known.kept);
    left.keptSlots = g_known.keptSlots;
    left.keptCount = g_known.keptCount;
    left.operatorCount = g_known.operatorCount;
    for (int slot = 0; slot < g_known.spellings.size(); ++slot) {
        if (gone[std::size_t(slot)])
            continue;
        left.spellings.append(g_known.spellings.at(slot));
        left.hashes.append(g_known.hashes.at(slot));
        left.used.append(g_known.used.at(slot));
        left.keptBy.append(g_known.keptBy.at(slot));
        left.keptAt.append(g_known.keptAt.at(slot));
    }
    g_known = std::move(left);
    std::fill(std::begin(g_filter), std::end(g_filter), quint64(0));
    for (int slot = 0; slot < g_known.spellings.size(); ++slot)
        indexLocked(slot);
}

// A number's spelling as noted: upper-case ASCII; empty when it is no number to note.
QString spellingOf(const QString &number)
{
    // Most come spelled so already (a reply's thousands of cards): shared, not copied.
    if (number.size() > kShownChars && number.size() <= kMaxNumberChars
        && std::all_of(number.cbegin(), number.cend(), [](QChar c) {
               const ushort u = c.unicode();
               return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
           }))
        return number;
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

// The spellings of those of `numbers` that are numbers to note.
QStringList spellingsOf(const QStringList &numbers)
{
    QStringList spellings;
    spellings.reserve(numbers.size());
    for (const QString &number : numbers) {
        const QString spelling = spellingOf(number);
        if (!spelling.isEmpty())
            spellings.append(spelling);
    }
    return spellings;
}

// Holds the write lock. Notes a spelling, or marks it noted now; its slot.
int noteLocked(const QString &spelling)
{
    const quint64 hash = hashOf(spelling.constData(), spelling.size());
    const int known = slotOf(hash, spelling.constData(), spelling.size());
    if (known >= 0) {
        g_known.used[known] = ++g_tick;
        return known;
    }
    if (g_known.spellings.size() - g_known.keptSlots >= kMaxKnown)
        trimLocked();
    g_known.spellings.append(spelling);
    g_known.hashes.append(hash);
    g_known.used.append(++g_tick);
    g_known.keptBy.append(0);
    g_known.keptAt.append(0);
    const int slot = g_known.spellings.size() - 1;
    indexLocked(slot);
    return slot;
}

// Holds the write lock. What `owner` kept is noted as any other number from now on.
void releaseLocked(const QString &owner)
{
    const auto found = g_known.kept.find(owner);
    if (found == g_known.kept.end())
        return;
    for (const QString &spelling : qAsConst(found->spellings)) {
        const int slot = slotOf(spelling);
        if (slot >= 0 && --g_known.keptBy[slot] == 0)
            --g_known.keptSlots;
    }
    (found->keeper == Known::Keeper::Operator ? g_known.operatorCount : g_known.keptCount) -=
        found->spellings.size();
    g_known.kept.erase(found);
}

// Holds the write lock. The owner that lets its numbers go to make room for `keeper`'s: of the calls
// made outside any view model, the one that kept its numbers longest ago; for a screen then its own
// older calls. None (an empty text) when no other may go: an open screen's and the operator's stay.
QString makingRoomLocked(Known::Keeper keeper, quintptr screen)
{
    const Known::Keep *oldest = nullptr;
    QString owner;
    for (int pass = 0; pass < 2 && !oldest; ++pass) {
        for (auto it = g_known.kept.cbegin(); it != g_known.kept.cend(); ++it) {
            const bool may = pass == 0
                ? it->keeper == Known::Keeper::Other
                : keeper == Known::Keeper::Screen && it->keeper == Known::Keeper::Screen && it->screen == screen;
            if (may && (!oldest || it->at < oldest->at)) {
                oldest = &it.value();
                owner = it.key();
            }
        }
    }
    return owner;
}

// Holds the write lock. What `owner` keeps is `numbers` as it gave them, noted as `spellings`: the
// distinct ones that fit kept (others' making room first, makingRoomLocked()), the rest noted as any
// other number, the newest noted, so the last to be forgotten.
void keepLocked(const QString &owner, Known::Keeper keeper, quintptr screen, const QStringList &numbers,
                const QStringList &spellings)
{
    releaseLocked(owner);
    if (spellings.isEmpty())
        return;
    const bool operatorKeeps = keeper == Known::Keeper::Operator;
    while (!operatorKeeps && g_known.keptCount + spellings.size() > kMaxKept) {
        const QString leaving = makingRoomLocked(keeper, screen);
        if (leaving.isEmpty())
            break;
        releaseLocked(leaving);
    }
    const int room = operatorKeeps ? kMaxOperatorKept - g_known.operatorCount : kMaxKept - g_known.keptCount;
    const quint64 keep = ++g_tick;
    QStringList kept;
    kept.reserve(qMin(spellings.size(), room));
    bool cut = false;
    for (const QString &spelling : spellings) {
        const int slot = noteLocked(spelling);
        if (g_known.keptAt[slot] == keep)
            continue;
        if (kept.size() >= room) {
            cut = true;
            continue;
        }
        g_known.keptAt[slot] = keep;
        if (g_known.keptBy[slot]++ == 0)
            ++g_known.keptSlots;
        kept.append(spelling);
    }
    (operatorKeeps ? g_known.operatorCount : g_known.keptCount) += kept.size();
    g_known.kept.insert(owner, Known::Keep{numbers, kept, keep, keeper, screen, cut});
}

// keepCardNumbers() for `keeper` (the view model of a screen's: `screen`).
void keepFor(const QString &owner, Known::Keeper keeper, quintptr screen, const QStringList &numbers)
{
    {
        // What a screen reloads unchanged, and the operator's number on every call: kept already (one
        // that did not fit is kept again, as far as it fits now).
        QWriteLocker lock(&g_knownLock);
        const auto same = g_known.kept.find(owner);
        if (same != g_known.kept.end() && same->numbers == numbers && !same->cut) {
            same->at = ++g_tick;
            return;
        }
    }
    const QStringList spellings = spellingsOf(numbers);
    QWriteLocker lock(&g_knownLock);
    keepLocked(owner, keeper, screen, numbers, spellings);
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

// The view model whose calls run now (orv::ShownBy), and whether it went meanwhile.
thread_local orv::ShownBy *t_shown = nullptr;
QMutex g_watchedMutex;
QSet<quintptr> g_watched;   // view models whose end lets their numbers go

QString screenOwner(quintptr screen)
{
    return QStringLiteral("shown %1 ").arg(screen, 0, 16);
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    Reading reading;
    const bool resolved = readAsItSays(text, &reading);
    const QString &reads = resolved ? reading.text : text;
    Spans spans;
    {
        QReadLocker lock(&g_knownLock);
        if (!g_known.spellings.isEmpty())
            findKnown(reads, spans);
    }
    findUids(reads, spans);
    if (spans.isEmpty())
        return text;
    // Where a character read stands as written: what is masked is replaced as written (escapes and
    // references with it), the rest stays as it stands.
    const auto written = [&](int i) { return resolved ? reading.at[std::size_t(i)] : i; };
    QString out;
    out.reserve(text.size() + 8);
    int done = 0;
    for (const Span &span : spans) {
        const int from = written(span.from);
        out.append(text.midRef(done, from - done));
        out.append(QLatin1String("****"));
        out.append(lastDigits(reads, span.from, span.to));
        done = written(span.to);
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

void orv::noteCardNumbers(const QStringList &numbers)
{
    const QStringList spellings = spellingsOf(numbers);
    if (spellings.isEmpty())
        return;
    QWriteLocker lock(&g_knownLock);
    for (const QString &spelling : qAsConst(spellings))
        noteLocked(spelling);
}

void orv::keepCardNumbers(const QString &owner, const QStringList &numbers)
{
    keepFor(QStringLiteral("call ") + owner, Known::Keeper::Other, 0, numbers);
}

void orv::keepOperatorNumbers(const QString &what, const QStringList &numbers)
{
    keepFor(QStringLiteral("operator ") + what, Known::Keeper::Operator, 0, numbers);
}

void orv::forgetCardNumbers()
{
    QWriteLocker lock(&g_knownLock);
    forgetAllLocked();
}

orv::ShownBy::ShownBy(QObject *screen)
    : m_screen(screen)
    , m_outer(std::exchange(t_shown, this))
{
    if (!screen)
        return;
    const quintptr id = quintptr(screen);
    {
        QMutexLocker lock(&g_watchedMutex);
        if (g_watched.contains(id))
            return;
        g_watched.insert(id);
    }
    // The screen went: what it showed is noted as any other number from now on.
    QObject::connect(screen, &QObject::destroyed, [id] {
        {
            QMutexLocker lock(&g_watchedMutex);
            g_watched.remove(id);
        }
        QWriteLocker lock(&g_knownLock);
        QStringList owners;
        for (auto it = g_known.kept.cbegin(); it != g_known.kept.cend(); ++it) {
            if (it->keeper == Known::Keeper::Screen && it->screen == id)
                owners.append(it.key());
        }
        for (const QString &owner : qAsConst(owners))
            releaseLocked(owner);
    });
}

orv::ShownBy::~ShownBy()
{
    t_shown = m_outer;
}

void orv::keepShown(const QString &call, const QStringList &numbers)
{
    if (t_shown && !t_shown->m_screen) {
        noteCardNumbers(numbers);   // the screen went during the call
        return;
    }
    if (!t_shown) {
        keepCardNumbers(call, numbers);
        return;
    }
    const quintptr screen = quintptr(t_shown->m_screen.data());
    keepFor(screenOwner(screen) + call, Known::Keeper::Screen, screen, numbers);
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
