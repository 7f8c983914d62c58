#pragma once

// What tests turn on the pending piece: its schedule and slow pace shortened, the wall clock moved
// (days passing), and a restart in-process. Screens never include this.

#include <QVector>

#include <functional>

namespace orv {

class PendingKnobs
{
public:
    // The probe times after the time-out, in ms, ascending; the last one decides. An empty vector
    // restores the default.
    static void setSchedule(QVector<int> msAfterTimeout);
    static QVector<int> schedule();
    static QVector<int> defaultSchedule();
    // How often a check that has not seen its effect by the end of its schedule reads again (ms;
    // 0 restores the minute).
    static void setSlowPace(int ms);
    static int slowPace();
    // The time (ms since the epoch) by which a check is a day old. An empty function restores the
    // system clock.
    static void setClock(std::function<qint64()> msSinceEpoch);
    // Drops every check without a word, and the stored ones.
    static void clearAll();
    // Forgets the checks held in memory, the store untouched: with restoreStored() a restart.
    static void forgetAll();
};

}   // namespace orv
