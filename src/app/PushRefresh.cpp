#include "app/PushRefresh.h"

#include "app/MainClass.h"

#include <QMutexLocker>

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

void PushRefresh::tick()
{
    if (m_isBusy && m_isBusy())
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_pending)
            return;
        m_pending = false;
    }
    m_reload();   // may wait for the server: the lock is not held across it
}

}   // namespace orv
