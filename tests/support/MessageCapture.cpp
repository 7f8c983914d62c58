#include "MessageCapture.h"

namespace orvtest {

namespace {
// Worker threads (a libcurl or MQTT worker, a pool thread) log while a test makes and drops
// captures on its own thread: the chain is only read and changed under this lock.
std::mutex g_chainMutex;
MessageCapture *g_current = nullptr;
QtMessageHandler g_chained = nullptr;
}

MessageCapture::MessageCapture()
{
    std::lock_guard<std::mutex> chain(g_chainMutex);
    m_outer = g_current;
    g_current = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
    if (!m_outer)
        g_chained = m_previous;
}

MessageCapture::~MessageCapture()
{
    std::lock_guard<std::mutex> chain(g_chainMutex);
    qInstallMessageHandler(m_previous);
    g_current = m_outer;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    QtMessageHandler chained;
    {
        std::lock_guard<std::mutex> chain(g_chainMutex);
        for (MessageCapture *c = g_current; c; c = c->m_outer) {
            std::lock_guard<std::mutex> lock(c->m_mutex);
            c->m_lines.append(msg);
            c->m_types.append(type);
        }
        chained = g_chained;
    }
    // Fatal messages must still reach the default handler so the process aborts.
    if (chained)
        chained(type, ctx, msg);
    else
        qt_message_output(type, ctx, msg);
}

QStringList MessageCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

QStringList MessageCapture::warnings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList warnings;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_types.at(i) == QtWarningMsg)
            warnings.append(m_lines.at(i));
    }
    return warnings;
}

bool MessageCapture::contains(const QString &fragment) const
{
    return count(fragment) > 0;
}

int MessageCapture::count(const QString &fragment) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const QString &l : m_lines)
        if (l.contains(fragment))
            ++n;
    return n;
}

void MessageCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
    m_types.clear();
}

} // namespace orvtest
