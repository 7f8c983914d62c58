#include "MessageCapture.h"

#include <QMutexLocker>

namespace orvtest {

namespace {
MessageCapture *g_current = nullptr;
QtMessageHandler g_chained = nullptr;
}

MessageCapture::MessageCapture()
{
    m_outer = g_current;
    g_current = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
    if (!m_outer)
        g_chained = m_previous;
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    g_current = m_outer;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    for (MessageCapture *c = g_current; c; c = c->m_outer) {
        QMutexLocker lock(&c->m_mutex);
        c->m_lines.append(msg);
    }
    // Fatal messages must still reach the default handler so the process aborts.
    if (g_chained)
        g_chained(type, ctx, msg);
    else
        qt_message_output(type, ctx, msg);
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool MessageCapture::contains(const QString &fragment) const
{
    return count(fragment) > 0;
}

int MessageCapture::count(const QString &fragment) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const QString &l : m_lines)
        if (l.contains(fragment))
            ++n;
    return n;
}

void MessageCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

} // namespace orvtest
