// Stand-in for the reader library of lock types "H" and "K" (SnMakeCard).
#include "HandCardQueue.h"
#include "StandinControl.h"

#include <cstring>
#include <string>

#ifndef OMIT_TP_Configration
STANDIN_EXPORT int TP_Configration()
{
    return standin::openingCall("TP_Configration");
}
#endif

#ifndef OMIT_TP_BeepOk
STANDIN_EXPORT void TP_BeepOk()
{
    standin::record("handcard", "TP_BeepOk");
}
#endif

#ifndef OMIT_TP_ReadCardSnr
// 1 and the card as zero-terminated text (at most 63 bytes) when a card is on the reader.
STANDIN_EXPORT int TP_ReadCardSnr(char *buffer)
{
    const auto card = standin::takeHandCard();
    if (!card)
        return 0;
    const size_t n = card->size() < 63 ? card->size() : 63;
    std::memcpy(buffer, card->data(), n);
    buffer[n] = '\0';
    return 1;
}
#endif
