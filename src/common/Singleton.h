#pragma once

#include <QAtomicPointer>
#include <QMutex>
#include <QMutexLocker>

namespace orv {

// One process-wide instance of T, made on first use and never destroyed.
// The pointer is published with release semantics after construction and read with acquire
// semantics, so a thread that finds it set also sees a fully built object. `make` runs at most
// once, under the lock; it must not ask for the same singleton again.
template <typename T>
class Singleton
{
public:
    template <typename Make>
    static T *instance(Make &&make)
    {
        if (T *existing = s_slot.loadAcquire())
            return existing;
        QMutexLocker lock(&s_mutex);
        if (T *existing = s_slot.loadRelaxed())
            return existing;
        T *created = make();
        s_slot.storeRelease(created);
        return created;
    }

private:
    static inline QAtomicPointer<T> s_slot;
    static inline QBasicMutex s_mutex; // constant-initialised, so usable during static start-up
};

} // namespace orv
