/*
 * Runs each connection attempt to an MQTT broker on its own worker thread and turns what
 * libmosquitto reports there into queued calls on the owning object. connectToHost() creates a
 * session with a fresh id and starts the worker; the worker connects, loops and posts back the
 * broker's answer, the messages and finally its own end. The owner's handlers compare the posted
 * id with the current one, so late events of an abandoned session change nothing. A disconnection
 * takes effect for the owner at once, while the old worker may still be winding down beside a new
 * one. State and signals change on the owner's side; what both threads touch directly is the
 * session.
 */
#include "net/MqttConnection.h"

#include <QDebug>
#include <QMetaObject>

#include "common/CLibrary.h"

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// How long one select() of the worker may sleep; bounds how late a stop request is seen.
constexpr int kLoopTimeoutMs = 50;
// Time the worker gives the DISCONNECT packet to leave before it closes anyway.
constexpr auto kDisconnectGrace = std::chrono::milliseconds(1000);
// Longest wait for a worker in the destructor; past it the worker finishes on its own.
constexpr auto kJoinWait = std::chrono::milliseconds(2000);

// libmosquitto's functions, the library loaded (and initialised) at the first connection:
// start-up does without it and the TLS libraries it brings. Null when it is missing (logged).
struct Mosquitto
{
    // The types come from the header's declarations, so signatures are checked at compile time,
    // while decltype evaluates nothing and leaves no link-time reference to the library.
    decltype(&mosquitto_lib_init) libInit = nullptr;
    decltype(&mosquitto_new) create = nullptr;
    decltype(&mosquitto_destroy) destroy = nullptr;
    decltype(&mosquitto_int_option) intOption = nullptr;
    decltype(&mosquitto_threaded_set) threadedSet = nullptr;
    decltype(&mosquitto_username_pw_set) usernamePwSet = nullptr;
    decltype(&mosquitto_connect_callback_set) connectCallbackSet = nullptr;
    decltype(&mosquitto_message_callback_set) messageCallbackSet = nullptr;
    decltype(&mosquitto_connect) connect = nullptr;
    decltype(&mosquitto_disconnect) disconnect = nullptr;
    decltype(&mosquitto_loop) loop = nullptr;
    decltype(&mosquitto_subscribe) subscribe = nullptr;
    decltype(&mosquitto_unsubscribe) unsubscribe = nullptr;
    decltype(&mosquitto_strerror) strerror = nullptr;
    decltype(&mosquitto_connack_string) connackString = nullptr;
};

const Mosquitto *loadMosquitto()
{
    // A function-local static: the load runs once even when threads race for it, and a failed load
    // is remembered as null rather than tried again.
    static const std::shared_ptr<const Mosquitto> table = [] {
        auto t = orv::CLibrary::load<Mosquitto>({"mosquitto", 1, "mosquitto"}, [](orv::CLibrary &lib, Mosquitto &m) {
            lib.resolve(m.libInit, "mosquitto_lib_init");
            lib.resolve(m.create, "mosquitto_new");
            lib.resolve(m.destroy, "mosquitto_destroy");
            lib.resolve(m.intOption, "mosquitto_int_option");
            lib.resolve(m.threadedSet, "mosquitto_threaded_set");
            lib.resolve(m.usernamePwSet, "mosquitto_username_pw_set");
            lib.resolve(m.connectCallbackSet, "mosquitto_connect_callback_set");
            lib.resolve(m.messageCallbackSet, "mosquitto_message_callback_set");
            lib.resolve(m.connect, "mosquitto_connect");
            lib.resolve(m.disconnect, "mosquitto_disconnect");
            lib.resolve(m.loop, "mosquitto_loop");
            lib.resolve(m.subscribe, "mosquitto_subscribe");
            lib.resolve(m.unsubscribe, "mosquitto_unsubscribe");
            lib.resolve(m.strerror, "mosquitto_strerror");
            lib.resolve(m.connackString, "mosquitto_connack_string");
        });
        if (t)
            t->libInit();
        return t;
    }();
    return table.get();
}

// The loaded library: only where a client exists, which needed it.
const Mosquitto &lib()
{
    return *loadMosquitto();
}

} // namespace

// State shared by the owner and one worker thread. The worker keeps it alive until it ends,
// so the owner may go away first; posts then find no owner and are dropped.
struct MqttConnection::Session
{
    quint64 id = 0;
    mosquitto *mosq = nullptr;
    // Atomic and outside the mutex, because the worker polls it on every pass of its loop.
    std::atomic<bool> stop{false};

    std::mutex mutex;              // guards owner and done
    std::condition_variable doneCv;
    MqttConnection *owner = nullptr;
    bool done = false;

    // Runs when the last holder lets go, which may be the worker after its owner is gone. A
    // non-null mosq implies the library was loaded, so lib() can be dereferenced here.
    ~Session()
    {
        if (mosq)
            lib().destroy(mosq);
    }

    // Queues f for the owner's thread. The mutex is held until the call is queued, so the owner's
    // destructor cannot clear the pointer and go on dying in between; calls still queued when the
    // owner is destroyed are discarded by Qt.
    template<typename F>
    void post(F f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!owner)
            return;
        MqttConnection *target = owner;
        QMetaObject::invokeMethod(target, [target, f]() { f(target); }, Qt::QueuedConnection);
    }

    // Called by the library inside loop(), on the worker thread. A refusal sets stop, so the loop
    // ends the session itself and its end is what moves the owner to Disconnected.
    static void onConnect(mosquitto *, void *obj, int rc)
    {
        auto *s = static_cast<Session *>(obj);
        if (rc != 0)
            s->stop = true;
        const quint64 id = s->id;
        s->post([id, rc](MqttConnection *c) { c->handleConnack(id, rc); });
    }

    static void onMessage(mosquitto *, void *obj, const mosquitto_message *msg)
    {
        auto *s = static_cast<Session *>(obj);
        // Copied here because the library frees the message once the callback returns, long before
        // the queued call may run.
        const QByteArray payload(static_cast<const char *>(msg->payload), msg->payloadlen);
        const QString topic = QString::fromUtf8(msg->topic);
        const quint64 id = s->id;
        s->post([id, payload, topic](MqttConnection *c) { c->handleMessage(id, payload, topic); });
    }

    // The worker's whole life. It takes its arguments by value, so it depends on nothing the owner
    // might change or destroy meanwhile.
    static void run(std::shared_ptr<Session> s, std::string host, int port, int keepAlive)
    {
        int rc = lib().connect(s->mosq, host.c_str(), port, keepAlive);
        if (rc == MOSQ_ERR_SUCCESS) {
            bool closing = false;
            auto deadline = std::chrono::steady_clock::now();
            for (;;) {
                // A stop request leads to one DISCONNECT, and the loop keeps running so that it
                // can be sent. A stop set during a 50 ms wait is seen when that wait ends; with
                // the 1000 ms grace the worker is normally out after about 1100 ms, inside the
                // destructor's 2000 ms.
                if (s->stop && !closing) {
                    closing = true;
                    deadline = std::chrono::steady_clock::now() + kDisconnectGrace;
                    if (lib().disconnect(s->mosq) != MOSQ_ERR_SUCCESS)
                        break;
                }
                rc = lib().loop(s->mosq, kLoopTimeoutMs, 1);
                if (rc != MOSQ_ERR_SUCCESS)
                    break;
                if (closing && std::chrono::steady_clock::now() >= deadline)
                    break;
            }
        } else {
            qDebug() << "mqtt connect to" << QString::fromStdString(host) << port << "failed:"
                     << lib().strerror(rc);
        }
        const quint64 id = s->id;
        s->post([id](MqttConnection *c) { c->handleFinished(id); });
        // Set after the last post: once done is seen, the thread has nothing left but to return,
        // and joining it is brief.
        std::lock_guard<std::mutex> lock(s->mutex);
        s->done = true;
        s->doneCv.notify_all();
    }
};

struct MqttConnection::Worker
{
    std::shared_ptr<Session> session;
    std::thread thread;
};

MqttConnection::MqttConnection(QObject *parent)
    : QObject(parent)
{
}

MqttConnection::~MqttConnection()
{
    // Every worker is told to stop before the first is waited for, so they wind down side by side.
    for (auto &w : m_workers) {
        {
            std::lock_guard<std::mutex> lock(w->session->mutex);
            w->session->owner = nullptr;
        }
        w->session->stop = true;
    }
    for (auto &w : m_workers) {
        std::unique_lock<std::mutex> lock(w->session->mutex);
        const bool done = w->session->doneCv.wait_for(lock, kJoinWait, [&] { return w->session->done; });
        lock.unlock();
        // A std::thread destroyed while still joinable terminates the program, so each one is
        // either joined or detached.
        if (done)
            w->thread.join();
        else
            w->thread.detach();   // still inside a blocking connect; it cleans up after itself
    }
}

void MqttConnection::connectToHost()
{
    if (m_state != Disconnected)
        return;
    auto s = std::make_shared<Session>();
    s->id = m_nextId++;
    s->owner = this;
    const QByteArray clientId = m_clientId.toUtf8();
    // An empty client id is passed as null, which lets the library make one up; it accepts that
    // only with a clean session, otherwise mosq stays null and the attempt fails below. The raw
    // session pointer stays valid in the callbacks because the worker running them holds a
    // reference.
    if (loadMosquitto())
        s->mosq = lib().create(clientId.isEmpty() ? nullptr : clientId.constData(), m_cleanSession, s.get());

    m_currentId = s->id;
    setState(Connecting);

    if (!s->mosq) {
        qWarning() << "mqtt: cannot create a client for" << m_hostname;
        const quint64 id = s->id;
        // Queued, so the caller gets disconnected() after this function has returned, as with a
        // failure on the network. No worker has this id; handleFinished() then just resets the
        // state.
        QMetaObject::invokeMethod(this, [this, id] { handleFinished(id); }, Qt::QueuedConnection);
        return;
    }

    lib().intOption(s->mosq, MOSQ_OPT_PROTOCOL_VERSION, m_protocol);
    // Tells the library that other threads call it: subscribe() and unsubscribe() run on the
    // owner's thread while the worker is in loop().
    lib().threadedSet(s->mosq, true);
    const QByteArray user = m_username.toUtf8();
    const QByteArray pwd = m_password.toUtf8();
    // Without a user name the password is not sent either.
    if (!user.isEmpty())
        lib().usernamePwSet(s->mosq, user.constData(), pwd.isEmpty() ? nullptr : pwd.constData());
    lib().connectCallbackSet(s->mosq, &Session::onConnect);
    lib().messageCallbackSet(s->mosq, &Session::onMessage);

    auto w = std::make_unique<Worker>();
    w->session = s;
    w->thread = std::thread(&Session::run, s, m_hostname.toStdString(), int(m_port), m_keepAlive);
    m_workers.push_back(std::move(w));
}

void MqttConnection::disconnectFromHost()
{
    if (m_state == Disconnected)
        return;
    // The session is looked up through m_currentId, so this must come before the id is cleared.
    // The worker is not waited for; handleFinished() joins it later.
    if (auto s = currentSession())
        s->stop = true;
    m_currentId = 0;
    setState(Disconnected);
    emit disconnected();
}

// True means the library accepted the request, not that the broker granted the subscription.
bool MqttConnection::subscribe(const QString &topicFilter, quint8 qos)
{
    if (m_state != Connected)
        return false;
    auto s = currentSession();
    return s && lib().subscribe(s->mosq, nullptr, topicFilter.toUtf8().constData(), qos) == MOSQ_ERR_SUCCESS;
}

bool MqttConnection::unsubscribe(const QString &topicFilter)
{
    if (m_state != Connected)
        return false;
    auto s = currentSession();
    return s && lib().unsubscribe(s->mosq, nullptr, topicFilter.toUtf8().constData()) == MOSQ_ERR_SUCCESS;
}

void MqttConnection::setState(ClientState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void MqttConnection::handleConnack(quint64 id, int rc)
{
    // Also drops an answer that was already queued when the owner disconnected.
    if (id != m_currentId || m_state != Connecting)
        return;
    if (rc != 0) {
        // The worker closes the session; its end reports the disconnection.
        qWarning() << "mqtt: broker refused the connection:" << lib().connackString(rc);
        return;
    }
    // The state changes before connected() is emitted, so a slot on that signal can subscribe
    // straight away.
    setState(Connected);
    emit connected();
}

void MqttConnection::handleMessage(quint64 id, const QByteArray &message, const QString &topic)
{
    if (id != m_currentId || m_state != Connected)
        return;
    emit messageReceived(message, topic);
}

void MqttConnection::handleFinished(quint64 id)
{
    // Finished workers are collected before the id check, since those of abandoned sessions must
    // be joined and removed too.
    for (auto it = m_workers.begin(); it != m_workers.end(); ++it) {
        if ((*it)->session->id == id) {
            (*it)->thread.join();   // it posted this as its last act
            m_workers.erase(it);
            break;
        }
    }
    if (id != m_currentId)
        return;
    // Cleared before the signals, so a slot that calls connectToHost() from disconnected() starts
    // a new session whose id is not overwritten here.
    m_currentId = 0;
    if (m_state != Disconnected) {
        setState(Disconnected);
        emit disconnected();
    }
}

std::shared_ptr<MqttConnection::Session> MqttConnection::currentSession() const
{
    // Ids start at 1, so a current id of 0 matches no worker and gives null.
    for (const auto &w : m_workers) {
        if (w->session->id == m_currentId)
            return w->session;
    }
    return nullptr;
}
