// Stand-in for the reader library of lock types "D" and "E" (port_dll).
#include "HandCardQueue.h"
#include "StandinControl.h"

#include <string>

namespace {
std::string reply; // owned here, as the maker's library owns its reply text
}

#ifndef OMIT_FindCk
STANDIN_EXPORT int FindCk()
{
    return standin::openingCall("FindCk");
}
#endif

#ifndef OMIT_CloseCK
STANDIN_EXPORT void CloseCK()
{
    standin::record("handcard", "CloseCK");
}
#endif

#ifndef OMIT_RegistryDLL
STANDIN_EXPORT int RegistryDLL()
{
    return standin::openingCall("RegistryDLL");
}
#endif

#ifndef OMIT_ReadOnLine
// Null when no card is on the reader; otherwise "@" and the card left-padded with "0" to 12
// characters (longer cards keep their last 12), or a "raw:" line's text as it is.
STANDIN_EXPORT const char *ReadOnLine()
{
    bool raw = false;
    const auto card = standin::takeHandCard(&raw);
    if (!card)
        return nullptr;
    if (raw) {
        reply = *card;
    } else {
        std::string padded = std::string(12, '0') + *card;
        reply = "@" + padded.substr(padded.size() - 12);
    }
    return reply.c_str();
}
#endif

#ifndef OMIT_SetReaderVoice
STANDIN_EXPORT void SetReaderVoice(int a, int b)
{
    standin::record("handcard", "SetReaderVoice " + std::to_string(a) + " " + std::to_string(b));
}
#endif

#ifndef OMIT_EndforRecv
STANDIN_EXPORT void EndforRecv()
{
    standin::record("handcard", "EndforRecv");
}
#endif
