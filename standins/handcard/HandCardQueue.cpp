/*
 * Answers a reader's poll from queued text lines. The queue is edited inside one editControl
 * callback; what the chosen line means is worked out after that call returns, so a stall sleeps
 * outside the callback and a raw: prefix is cut off last.
 */
#include "HandCardQueue.h"

#include "StandinControl.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace standin {

int openingCall(const char *entry)
{
    record("handcard", entry);
    return failing(entry) ? 0 : 1;
}

std::optional<std::string> takeHandCard(bool *raw)
{
    std::optional<std::string> card;
    editControl("handcard", [&card](std::vector<std::string> &lines) {
        while (!lines.empty()) {
            const std::string head = lines.front();
            if (head == "remove") {
                lines.erase(lines.begin());
                continue;
            }
            if (head.rfind("hold ", 0) == 0) {
                // A held line is dropped only once another follows: with "hold 11" and "22"
                // queued, this poll discards the hold and takes 22.
                if (lines.size() > 1) {
                    lines.erase(lines.begin());
                    continue;
                }
                card = head.substr(5);
                return;
            }
            card = head;
            lines.erase(lines.begin());
            return;
        }
    });
    if (card && card->rfind("stall ", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(card->c_str() + 6)));
        return std::nullopt;
    }
    if (raw)
        *raw = false;
    if (card && card->rfind("raw:", 0) == 0) {
        card = card->substr(4);
        if (raw)
            *raw = true;
    }
    return card;
}

} // namespace standin
