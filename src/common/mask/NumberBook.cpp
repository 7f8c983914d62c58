#include "common/mask/MaskParts.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <utility>

namespace orv::mask {

quint64 g_filter[kFilterBits / 64];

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

// A screen's call that read more numbers than this read a list; one that read this many or fewer
// reads what the screen shows (its card, its operator fields).
constexpr int kShownAtMost = 64;

bool isList(const Known::Keep &keep)
{
    return keep.numbers.size() > kShownAtMost;
}

// Holds the write lock. The owner that lets its numbers go to make room for `keeper`'s (`list`: a
// list's): of the calls made outside any view model, the one that kept its numbers longest ago; for a
// screen then its own older lists, oldest first, and for what it shows its own older calls that
// show theirs. None (an empty text) when no other may go: an open screen's and the operator's stay,
// and what a screen shows never goes for its lists.
QString makingRoomLocked(Known::Keeper keeper, quintptr screen, bool list)
{
    const Known::Keep *oldest = nullptr;
    QString owner;
    const int passes = keeper != Known::Keeper::Screen ? 1 : list ? 2 : 3;
    for (int pass = 0; pass < passes && !oldest; ++pass) {
        for (auto it = g_known.kept.cbegin(); it != g_known.kept.cend(); ++it) {
            const bool may = pass == 0
                ? it->keeper == Known::Keeper::Other
                : it->keeper == Known::Keeper::Screen && it->screen == screen && isList(*it) == (pass == 1);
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
        const QString leaving = makingRoomLocked(keeper, screen, numbers.size() > kShownAtMost);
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

// The view model whose calls run now (orv::ShownBy), and whether it went meanwhile.
thread_local orv::ShownBy *t_shown = nullptr;
QMutex g_watchedMutex;
QSet<quintptr> g_watched;   // view models whose end lets their numbers go

QString screenOwner(quintptr screen)
{
    return QStringLiteral("shown %1 ").arg(screen, 0, 16);
}

}   // namespace

QReadWriteLock &bookLock()
{
    return g_knownLock;
}

bool bookIsEmpty()
{
    return g_known.spellings.isEmpty();
}

bool lengthNoted(int size)
{
    return (g_known.lengths >> size) & 1u;
}

bool isNoted(quint64 hash, const QChar *chars, int size)
{
    return slotOf(hash, chars, size) >= 0;
}

}   // namespace orv::mask

using namespace orv::mask;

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
