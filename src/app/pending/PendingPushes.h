#pragma once

// Which pushes concern a check: the topics it listens to and what a push's payload names. The
// check probes after them in PendingSchedule.cpp.

#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

using TopicTest = std::function<bool(const QString &topic)>;

// Topics for probedOnPush.
TopicTest topicIs(const QString &topic);
TopicTest topicStartsWith(const QString &prefix);

// What a push says of a check's target, which goes by `names` (a room's, a card's or a
// technician's number, a desk's own station topic).
enum class PushSays {
    Target,    // its topic is one of the names, or its payload names one
    Others,    // its payload names others only
    Nothing,   // it names nothing that can be matched (no payload, or one without names)
};
// The payload names what a plain list of numbers names ("301", "301,302"), or a JSON payload's
// "roomNo", "cardNo" and "staffNo" (a card's number in any case is the same).
PushSays pushSays(const QString &topic, const QString &payload, const QStringList &names);

}   // namespace orv
