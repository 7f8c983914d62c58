#pragma once

// One line per service call, and the names callers use for results.
//
//   GetStaffList *Bea01Service::getStaffList(const QJsonObject &data)
//   { return orv::call<GetStaffList>(Get, m_prefix + QStringLiteral("/getStaffList"), data); }
//
//   orv::ResultPtr<GetStaffList> res(Bea01Service::getInstance()->getStaffList(query));
//   if (res->code() != orv::ResultCode::Ok) { /* show res->msg() */ return; }
//   // res is released with deleteLater() on every path out of the scope
//
// call<T>() builds the request, builds the sender on its own stack frame (the request road
// needs one per call) and returns the new result of NetServer::api<T>(): never null, owned by
// the caller. Input::Swallow blocks mouse, key, touch and wheel input while the call waits;
// Input::LetThrough is for the background calls that must not freeze the screen (the
// keep-alive, and every call made directly in a BackgroundCalls scope that lets input through:
// the probes of unknown outcomes).

#include "net/ApiRes.h"
#include "net/BackgroundCalls.h"
#include "net/BaseRequest.h"
#include "net/NetServer.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <memory>

namespace orv {

// The result codes the request road and the server give.
namespace ResultCode {
inline const QString Ok = QStringLiteral("0");                    // success
inline const QString NeedAuth = QStringLiteral("1021");           // a supervisor must authorise
inline const QString ConnectError = QStringLiteral("CONNECT_ERR"); // no GET attempt reached the server
inline const QString RequestFailed = QStringLiteral("-2");        // any other transport failure
// A POST that was sent and then got no answer (time-out, connection closed while waiting, or a
// gateway's error page: HTTP 502, 503 or 504 without the server's JSON): the server may have done
// it. Check before sending it again (app/pending/PendingOutcome.h).
inline const QString OutcomeUnknown = QStringLiteral("OUTCOME_UNKNOWN");
} // namespace ResultCode

// How callers hold a result: deleteLater() on scope exit, so a result read inside a nested wait
// stays valid until control is back at this loop level. Movable, so a helper can hand it back.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

template<class T>
class ResultPtr : public std::unique_ptr<T, DeleteLater>
{
public:
    using std::unique_ptr<T, DeleteLater>::unique_ptr;
    // The reply itself; `reply()->data()` is its payload.
    T *reply() const { return this->get(); }
};

enum class Input {
    Swallow,      // operator input is blocked while the call waits (every ordinary call)
    LetThrough,   // input goes on: only background calls
};

namespace detail {
// NetServer::api takes a time limit that it does not use: libcurl's own limits apply
// (libcurl::Limits). Kept here, in one place, as the value the calls have always passed.
constexpr int kIgnoredTimeoutMs = 120000;
} // namespace detail

template<class T>
T *call(NetMethod method, const QString &path, const QJsonObject &data = {},
        const QMap<QString, QString> &params = {}, Input input = Input::Swallow)
{
    BaseRequest request;
    request.method = method;
    request.path = path;
    request.data = data;
    request.params = params;
    NetWorkUtls::NetServer sender;
    sender.isThread = input == Input::LetThrough || BackgroundCalls::letsInputThrough();
    return sender.api<T>(request, detail::kIgnoredTimeoutMs);
}

} // namespace orv
