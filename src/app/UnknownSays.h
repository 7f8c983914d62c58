#pragma once

// A call that only sets a state, or one the server gives no read to check: when it ends without an
// answer the operator reads that its outcome is unknown, never the transport's message as a
// failure, and decides after looking:
//
//   orv::ask(this, [&] { return evals->assessHardCardOrders(body); }, orv::unknownSays(QStringLiteral("服务评价")));
//   -> "服务评价：结果未知，请核对后再操作"
//
// `then` runs after the message (only while the view model lives). A call whose repeat would add
// twice and whose target can be read goes through its pending-outcome check instead
// (AskOptions::pending).

#include "app/Ask.h"
#include "common/MyMessage.h"

#include <QString>

#include <functional>
#include <utility>

namespace orv {

inline QString unknownText(const QString &title)
{
    return QStringLiteral("%1：结果未知，请核对后再操作").arg(title);
}

inline AskOptions unknownSays(const QString &title, std::function<void()> then = {})
{
    AskOptions options;
    options.onUnknown = [title, then = std::move(then)] {
        MyMessage::getInstance()->ShowError(unknownText(title));
        if (then)
            then();
    };
    return options;
}

}   // namespace orv
