// orv::Singleton under a race of first uses: many threads ask at once while the first
// construction is slow. Without the lock every thread builds its own instance; without the
// release/acquire publication a thread can be handed an object that is not built yet.
#include "common/Singleton.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kThreads = 16;

// One type per round, so each round races a singleton that does not exist yet.
template<int Round>
struct Slow
{
    static inline std::atomic<int> made{0};
    int ready = 0;
    Slow()
    {
        ++made;
        // long enough for every waiting thread to reach the singleton meanwhile
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ready = 42;
    }
};

struct Outcome
{
    int made = 0;
    int distinct = 0;
    int notReady = 0;
};

template<int Round>
Outcome race()
{
    std::atomic<int> waiting{kThreads};
    std::vector<Slow<Round> *> got(kThreads, nullptr);
    std::vector<int> seen(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            got[size_t(i)] = orv::Singleton<Slow<Round>>::instance([] { return new Slow<Round>; });
            seen[size_t(i)] = got[size_t(i)]->ready;
        });
    }
    for (std::thread &t : threads)
        t.join();
    Outcome o;
    o.made = Slow<Round>::made.load();
    for (int i = 0; i < kThreads; ++i) {
        o.distinct += got[size_t(i)] != got[0] ? 1 : 0;
        o.notReady += seen[size_t(i)] != 42 ? 1 : 0;
    }
    return o;
}

template<int... Rounds>
QList<Outcome> races(std::integer_sequence<int, Rounds...>)
{
    return {race<Rounds>()...};
}

}   // namespace

class TestSingleton : public QObject
{
    Q_OBJECT

private slots:
    void racingFirstUsesBuildOneInstance()
    {
        const QList<Outcome> outcomes = races(std::make_integer_sequence<int, 8>());
        for (int round = 0; round < outcomes.size(); ++round) {
            const Outcome &o = outcomes.at(round);
            QVERIFY2(o.made == 1 && o.distinct == 0 && o.notReady == 0,
                     qPrintable(QStringLiteral("round %1: %2 constructions, %3 threads got another "
                                               "instance, %4 saw it unfinished")
                                    .arg(round)
                                    .arg(o.made)
                                    .arg(o.distinct)
                                    .arg(o.notReady)));
        }
    }
};

QTEST_APPLESS_MAIN(TestSingleton)
#include "tst_singleton.moc"
