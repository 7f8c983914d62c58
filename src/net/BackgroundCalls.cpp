#include "net/BackgroundCalls.h"

#include "net/OvertakeMark.h"

namespace orv {

namespace {
thread_local int t_depth = 0;         // calls running (each waiting for its reply)
thread_local int t_background = -1;   // the depth at which the innermost scope was opened
thread_local bool t_letsThrough = false;   // the innermost scope lets input through
thread_local quint64 t_operatorCalls = 0;  // the operator's calls started so far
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

OvertakeMark::OvertakeMark()
    : m_operatorCalls(t_operatorCalls)
    , m_background(BackgroundCalls::active())
{
}

bool OvertakeMark::overtaken() const
{
    return m_background && t_operatorCalls != m_operatorCalls;
}

void OvertakeMark::operatorCallStarted()
{
    ++t_operatorCalls;
}

}   // namespace orv
