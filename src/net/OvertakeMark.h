#pragma once

#include <QtGlobal>

namespace orv {

// Taken just before a call of background work (orv::BackgroundCalls): overtaken() is true
// afterwards when an operator's call (one whose wait blocks input) started meanwhile, inside the
// background call's wait, where the operator's input goes on. What the background call brought
// may then be older than what that call did or loaded: the caller drops it and loads again.
// Outside a background scope nothing is overtaken. GUI thread; each thread counts its own calls.
//
//   const orv::OvertakeMark mark;
//   auto res = orv::ask(this, [] { return rooms->getRoomList(filter); });
//   if (res && !mark.overtaken())
//       apply(res);
class OvertakeMark
{
public:
    OvertakeMark();
    bool overtaken() const;

    // The request road, as an operator's call starts.
    static void operatorCallStarted();

private:
    quint64 m_operatorCalls;
    bool m_background;
};

}   // namespace orv
