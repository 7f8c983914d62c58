#pragma once

class EventLoopFilter;

// The nested modal loops running on the GUI thread, innermost last: request waits
// (EventLoopFilter, from exec() until deleteLater()) and dialog loops (QmlEventLoop::execLoop).
// The operator's input is swallowed only while the innermost of them is a request wait that
// swallows: a dialog opened by a timer or push event inside a wait must still get its touches,
// or the wait around it could never end. Background waits (isThread: the keep-alive, the calls
// of orv::BackgroundCalls) neither swallow nor let through what a wait around them swallows: on
// their own, or above a dialog, every tap and key goes through; inside an operator's wait it stays
// swallowed. GUI thread only.
namespace ModalLevels {

void enterWait(const EventLoopFilter *wait);
void enterDialog(const void *dialog);
// Removes exactly this level, wherever it is (each wait removes only itself).
void leave(const void *level);
bool swallowsInput();
// True while the innermost level is a request wait of any kind: what runs now holds that wait open
// until it returns.
bool innermostIsWait();

}   // namespace ModalLevels
