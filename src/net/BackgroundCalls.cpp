#include "net/BackgroundCalls.h"

namespace orv {

namespace {
thread_local int t_depth = 0;         // calls running (each waiting for its reply)
thread_local int t_background = -1;   // the depth at which the innermost scope was opened
thread_local bool t_letsThrough = false;   // the innermost scope lets input through
}   // namespace

BackgroundCalls::BackgroundCalls(Waits waits)
    : m_outer(t_background)
    , m_outerLetsThrough(t_letsThrough)
{
    t_background = t_depth;
    t_letsThrough = waits == LetInputThrough;
}

BackgroundCalls::~BackgroundCalls()
{
    t_background = m_outer;
    t_letsThrough = m_outerLetsThrough;
}

bool BackgroundCalls::active()
{
    return t_background == t_depth;
}

bool BackgroundCalls::letsInputThrough()
{
    return active() && t_letsThrough;
}

BackgroundCalls::Wait::Wait()
{
    ++t_depth;
}

BackgroundCalls::Wait::~Wait()
{
    --t_depth;
}

}   // namespace orv
