#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace orv {

// Grows the main thread's heap ahead of its use and has the new pages faulted in on another
// core while the main thread goes on starting. On a virtual machine each first touch of a fresh
// page costs the touching thread about 11 us; the start-up's own heap (about 2 MB to the main
// page) and the software scene graph's full-screen backing store would otherwise take those
// faults one at a time on the main thread.
// The heap keeps what was reserved free at its top for the life of the process (glibc's
// M_TOP_PAD), so that much more stays resident, and glibc's sliding threshold for mapping large
// blocks on their own stays at its 128 KB start. Linux with glibc only; elsewhere, under a
// sanitizer's allocator, or on a kernel without MADV_POPULATE_WRITE (before 5.14) nothing
// changes.
class HeapReserve
{
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve &) = delete;
    HeapReserve &operator=(const HeapReserve &) = delete;

    // Reserves `bytes` more (the window's backing store, once the screen is known). The thread
    // that faults the first reserve in takes this one too: starting a thread waits while
    // another thread loads a library.
    void grow(std::size_t bytes);
    // No more growing: the thread ends once it has faulted in what it has (without waiting).
    void close();
    // Waits until the pages are in (tests).
    void wait();
    // The bytes reserved so far; 0 when nothing was.
    std::size_t reserved() const { return m_reserved; }
    // After wait(): whether the kernel faulted them all in.
    bool faultedIn() const;

private:
    void faultIn();   // the thread

    std::size_t m_pad = 0;
    std::size_t m_reserved = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex; m_stop is written on the owner's thread only, which reads it freely.
    std::deque<std::pair<char *, char *>> m_ranges;   // to fault in
    bool m_busy = false;
    bool m_stop = false;
    bool m_faultedIn = true;
    std::thread m_thread;
};

} // namespace orv
