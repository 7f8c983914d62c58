#include "app/PushRefresh.h"

#include "app/MainClass.h"

#include <QMutexLocker>
#include <QPointer>

namespace orv {

PushRefresh::PushRefresh(QObject *vm, TopicTest isMine, BusyTest isBusy, Reload reload, int intervalMs,
                         MainClass *source)
    : QObject(vm)
    , m_isMine(std::move(isMine))
    , m_isBusy(std::move(isBusy))
    , m_reload(std::move(reload))
{
    connect(source ? source : MainClass::getInstance(), &MainClass::mqttSignal, this, &PushRefresh::onPush);
    connect(&m_timer, &QTimer::timeout, this, &PushRefresh::tick);
    m_timer.setInterval(intervalMs);
    m_timer.start();
}

bool PushRefresh::isPending() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending;
}

void PushRefresh::markPending()
{
    QMutexLocker lock(&m_mutex);
    m_pending = true;
}

void PushRefresh::onPush(const QString &topic, const QString &msg)
{
    Q_UNUSED(msg)
    if (m_isMine(topic))
        markPending();
}

void PushRefresh::stop()
{
    m_running = false;
    m_timer.stop();
}

void PushRefresh::start()
{
    m_running = true;
    if (!m_reloading)
        m_timer.start();
}

void PushRefresh::tick()
{
    if (m_reloading || (m_isBusy && m_isBusy()))
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_pending)
            return;
        m_pending = false;
    }
    runReload();
}

bool PushRefresh::reloadNow()
{
    if (m_reloading)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        m_pending = false;
    }
    runReload();
    return true;
}

// The reload may wait for the server in a nested loop, where the timer would fire again: it
// stands still until the reload has ended, and the owner may go meanwhile.
void PushRefresh::runReload()
{
    const QPointer<PushRefresh> alive(this);
    m_reloading = true;
    m_timer.stop();
    m_reload();   // the lock is not held across it
    if (!alive)
        return;
    m_reloading = false;
    if (m_running)
        m_timer.start();
}

}   // namespace orv
