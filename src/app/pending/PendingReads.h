#pragma once

// What a read is and how it is taken: what a read found, the read a check makes and the judge of
// every read of its target, made from one test. Judged in PendingJudge.cpp.
//
// A read is a read wherever it is made: a check judges its own probes and every other successful
// read of its target the terminal makes (a screen's load, a road's baseline read, another check's
// probe), through the observer of the request road (net/ReadMade.h). A check says what a read is
// with a judge; orv::probe() builds the read a check makes and the judge from one test:
//
//   orv::Outcome(QStringLiteral("房间%1").arg(roomNo))
//       .probedBy(orv::probe(&Bba01Service::getRoomDetailNew1, {{"roomNo", roomNo}},
//                            [roomNo](const GetRoomDetailNew &r) {
//                                if (!roompage::readsRoom(r.data(), roomNo))
//                                    return orv::Seen::Unread;     // not a read of this room
//                                return r.data()->status() == "11" ? orv::Seen::Effect : orv::Seen::NoEffect;
//                            },
//                            orv::ReadsOf::Record));

#include <QJsonObject>

#include <functional>
#include <memory>
#include <type_traits>

#include "net/ApiCall.h"
#include "net/ReadMade.h"

namespace orv {

// What one read found.
enum class Seen {
    Effect,     // the call's effect is there: it was done
    NoEffect,   // read, the effect is not there (yet)
    Unread,     // the target could not be read, or this was no read of it
    Elsewhere,  // the target changed, but not as this call would change it: someone else changed it
};

// Reads the target from the server and judges what it read itself (a scripted probe, a test).
using Probe = std::function<Seen()>;
// What a read the terminal made says of the check's target; Unread for a read of anything else.
using ReadJudge = std::function<Seen(const ReadMade &)>;

// A check's read and its judge. The read's reply reaches the judge as every read does; called as a
// function, it reads once and judges that read (a road's baseline read: every check of the target
// judges it too).
struct ReadProbe
{
    std::function<ResultPtr<ApiRes>()> read;   // the call
    QJsonObject query;                         // what the call asks
    ReadJudge judge;

    Seen operator()() const;
};

// Which reads of a call a probe's test judges: those that ask what the probe asks (the query's
// members among the data sent), or any, the test finding its target named in the record and saying
// Unread for another's (a screen may load a card by its uid, a room by another key).
enum class ReadsOf { Query, Record };

// A read asked what `query` asks: the data sent carries every member of it with the same value.
bool holdsQuery(const QJsonObject &data, const QJsonObject &query);
// A read asked for another target: the data sent carries a member of `query`, its name in any case
// ("cardno" for "cardNo"), with another value (a card's number in any case is the same). One that
// names its target by another key does not.
bool asksAnother(const QJsonObject &data, const QJsonObject &query);

namespace detail {
template<class R>
Seen seenOf(R verdict)
{
    if constexpr (std::is_same_v<R, bool>)
        return verdict ? Seen::Effect : Seen::NoEffect;
    else
        return verdict;
}
}   // namespace detail

// The usual probe: one read call and a test of its reply, which gives a bool (the effect is there)
// or a Seen. A reply that is not a success, or a spoiled success without its data, is Unread: the
// test sees only successes with their data. With ReadsOf::Record a read that asked for another
// target is Unread too, whatever record its reply carries.
template<class Service, class Result, class Test>
ReadProbe probe(Result *(Service::*call)(const QJsonObject &), QJsonObject query, Test test,
                ReadsOf reads = ReadsOf::Query)
{
    ReadProbe made;
    made.read = [call, query]() { return ResultPtr<ApiRes>((Service::getInstance()->*call)(query)); };
    made.judge = [query, reads, test = std::move(test)](const ReadMade &read) {
        const auto *res = dynamic_cast<const Result *>(read.result);
        if (!res || res->code() != ResultCode::Ok || res->isSpoiled())
            return Seen::Unread;
        // a reply counts only for the target that was asked, whatever record it carries
        if (reads == ReadsOf::Query ? !holdsQuery(read.data, query) : asksAnother(read.data, query))
            return Seen::Unread;
        return detail::seenOf(test(*res));
    };
    made.query = std::move(query);
    return made;
}

// An add judged by a count its reads find (hours, entries): exactly the baseline plus this add is
// the effect, the baseline alone is none yet, and any other count was made elsewhere and becomes the
// baseline, so this add landing later is still seen. Copies share the baseline; the check stores
// it again when it moves (Outcome::memoFollows), so a restart judges against it too.
class CountAdded
{
public:
    CountAdded(qint64 before, qint64 added)
        : m_before(std::make_shared<qint64>(before))
        , m_added(added)
    {
    }
    Seen operator()(qint64 now) const
    {
        // a repeat expected: shown alone it joins the baseline, shown with this add it is the effect
        const qint64 expected = *m_expected;
        if (expected != 0 && (now == *m_before + expected || now == *m_before + expected + m_added)) {
            *m_before += expected;
            *m_expected = 0;
            return now == *m_before ? Seen::NoEffect : Seen::Effect;
        }
        if (now == *m_before + m_added)
            return Seen::Effect;
        if (now == *m_before)
            return Seen::NoEffect;
        *m_before = now;
        *m_expected = 0;
        return Seen::Elsewhere;
    }
    qint64 before() const { return *m_before; }
    // Counts from `now` on: what a read shows that another call of this terminal may have made.
    void moveTo(qint64 now) const { *m_before = now; }
    // A repeat of `more` that may not show yet (a confirmed repeat, answered or not): the first read
    // that shows it takes it into the baseline.
    void expect(qint64 more) const { *m_expected += more; }
    qint64 expected() const { return *m_expected; }

private:
    std::shared_ptr<qint64> m_before;
    std::shared_ptr<qint64> m_expected = std::make_shared<qint64>(0);
    qint64 m_added;
};

}   // namespace orv
