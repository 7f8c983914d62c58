#pragma once

// An answer a fake server's handler holds, on the server's thread, until the test lets it go: the
// order of two requests or replies made by events, not by delays. The cap only keeps a failed test
// from hanging; the test's own wait reports what did not come.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvtest {

class HeldAnswer
{
public:
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    // False when the cap passed first.
    bool wait(std::chrono::milliseconds cap = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, cap, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

}   // namespace orvtest
