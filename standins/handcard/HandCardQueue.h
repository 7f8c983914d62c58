#pragma once

// The card queue of the stand-in hand-card readers: <run>/handcard.ctl (see StandinControl.h),
// one line per event, taken from the front by each poll of the reader:
//
//   0A1B2C3D         a card tapped on the reader: read by exactly one poll
//   hold 0A1B2C3D    a card laid on the reader: read by every poll until a later line arrives
//   remove           the laid card is taken away
//   raw:TEXT         TEXT handed over exactly as it is (port_dll: the whole reply of ReadOnLine)
//   stall MS         the reading call hangs MS milliseconds, then reports no card (a hung reader)
//
// Calls worth checking are recorded in <run>/handcard.log, one line each ("RDSound 1",
// "SetReaderVoice 1 1", "TP_BeepOk", "FindCk", "RegistryDLL", "EndforRecv", "CloseCK", ...).

#include <optional>
#include <string>

namespace standin {

// The next card on the reader, if any; `raw` tells whether it came from a "raw:" line.
std::optional<std::string> takeHandCard(bool *raw = nullptr);

// An opening call of a reader library: records `entry` in handcard.log and answers 1, or 0 when
// the control file marks it as failing.
int openingCall(const char *entry);

} // namespace standin

#if defined(__GNUC__)
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STANDIN_EXPORT extern "C"
#endif
