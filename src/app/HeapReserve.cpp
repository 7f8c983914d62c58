#include "HeapReserve.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <system_error>
#endif

namespace orv {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;   // Linux 5.14; older kernels answer EINVAL
#endif

constexpr int kDefaultMmapThreshold = 128 * 1024;   // glibc's own

char *pageDown(char *p, std::uintptr_t page)
{
    return reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(p) & ~(page - 1));
}

} // namespace

HeapReserve::HeapReserve(std::size_t bytes)
{
    grow(bytes);
}

void HeapReserve::grow(std::size_t bytes)
{
    if (m_stop)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pad = m_pad + bytes;
    if (bytes == 0 || page <= 0 || pad > (16u << 20))
        return;
    // A sanitizer's allocator takes no glibc settings and has no brk heap.
    if (mallopt(M_TOP_PAD, int(pad)) != 1)
        return;
    m_pad = pad;
    char *const before = static_cast<char *>(sbrk(0));
    // One block of that size grows the heap now: from the heap, not from a mapping of its own
    // (the threshold is compared with the block and its header). Freed at once, it stays as the
    // heap's free top (the pad keeps it from being trimmed).
    mallopt(M_MMAP_THRESHOLD, int(2 * pad));
    void *volatile block = std::malloc(pad);
    std::free(block);
    mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
    char *const after = static_cast<char *>(sbrk(0));
    if (before == reinterpret_cast<char *>(-1) || after <= before)
        return;

    // The whole pages above the old break are the new ones. Faulting in "as if written" writes
    // nothing, so the main thread may allocate from them and fill them meanwhile.
    char *const from = pageDown(before + page - 1, std::uintptr_t(page));
    char *const to = pageDown(after, std::uintptr_t(page));
    if (to <= from)
        return;
    m_reserved += std::size_t(to - from);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ranges.emplace_back(from, to);
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        return;
    try {
        m_thread = std::thread(&HeapReserve::faultIn, this);
    } catch (const std::system_error &) {
        // No thread to spare: the main thread takes the faults as it would have.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ranges.clear();
        m_faultedIn = false;
        m_stop = true;
    }
}

void HeapReserve::faultIn()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_ranges.empty(); });
        if (m_ranges.empty())
            return;
        const auto range = m_ranges.front();
        m_ranges.pop_front();
        m_busy = true;
        lock.unlock();
        const bool done =
            madvise(range.first, std::size_t(range.second - range.first), MADV_POPULATE_WRITE) == 0;
        lock.lock();
        m_faultedIn = m_faultedIn && done;
        m_busy = false;
        m_changed.notify_all();
    }
}

#else

HeapReserve::HeapReserve(std::size_t) {}

void HeapReserve::grow(std::size_t) {}

#endif

HeapReserve::~HeapReserve()
{
    close();
    if (m_thread.joinable())
        m_thread.join();
}

void HeapReserve::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}

void HeapReserve::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ranges.empty() && !m_busy; });
}

bool HeapReserve::faultedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faultedIn;
}

} // namespace orv
