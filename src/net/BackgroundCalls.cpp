#include "net/BackgroundCalls.h"

namespace orv {

namespace {
thread_local int t_depth = 0;         // calls running (each waiting for its reply)
thread_local int t_background = -1;   // the depth at which the innermost scope was opened
}   // namespace

BackgroundCalls::BackgroundCalls()
    : m_outer(t_background)
{
    t_background = t_depth;
}

BackgroundCalls::~BackgroundCalls()
{
    t_background = m_outer;
}

bool BackgroundCalls::active()
{
    return t_background == t_depth;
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
