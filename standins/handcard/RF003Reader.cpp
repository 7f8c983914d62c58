// Stand-in for the reader library of lock types "2" to "8" (RF003Reader).
#include "HandCardQueue.h"
#include "StandinControl.h"

#include <cstdlib>
#include <string>

#ifndef OMIT_ReadRFID
// 0 and the card's 4 bytes when a card is on the reader; 1 otherwise (also for a queued text
// that is not 8 hexadecimal digits).
STANDIN_EXPORT int ReadRFID(unsigned char *buffer)
{
    const auto card = standin::takeHandCard();
    if (!card)
        return 1;
    if (card->size() != 8 || card->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        standin::record("handcard", "ReadRFID unreadable");
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<unsigned char>(std::strtoul(card->substr(i * 2, 2).c_str(), nullptr, 16));
    return 0;
}
#endif

#ifndef OMIT_RDSound
STANDIN_EXPORT void RDSound(int times)
{
    standin::record("handcard", "RDSound " + std::to_string(times));
}
#endif
