#pragma once

// Every call the server answers with its success code is handed to one observer, which the app
// layer installs: the checks of unknown outcomes judge each read of their target, wherever the
// terminal makes it (app/pending/PendingJudge.cpp). Calls are numbered in the order they went out, so that
// of two reads the later one's word counts, also when it returns first.
//
//   orv::setReadObserver([](const orv::ReadMade &read) {
//       if (auto *room = dynamic_cast<const GetRoomDetailNew *>(read.result)) ...
//   });

#include "net/BaseRequest.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class ApiRes;

namespace orv {

struct ReadMade
{
    NetMethod method = Get;
    QString path;              // "/bca01/getCardOrderInfo"
    QJsonObject data;          // the caller's members, as sent (the terminal's identity left out)
    quint64 seq = 0;           // when it went out: a later call has a larger number
    const ApiRes *result = nullptr;   // the mapped reply; valid only while the observer runs
};

using ReadObserver = std::function<void(const ReadMade &)>;

// The observer of answered calls (one; an empty function removes it). It runs on the caller's
// thread inside the call, before the caller has its result: it must not call the server.
void setReadObserver(ReadObserver observer);

// The number of the last call that went out (0 before the first); the next one gets this plus one.
quint64 callsSent();

}   // namespace orv
