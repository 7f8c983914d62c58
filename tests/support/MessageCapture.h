#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

namespace orvtest {

// Installs a Qt message handler for its own lifetime and keeps every message text.
// The previous handler is restored (and still called) so ctest output stays readable.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList lines() const;
    // The warnings among them.
    QStringList warnings() const;
    bool contains(const QString &fragment) const;
    int count(const QString &fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg);
    mutable std::mutex m_mutex;
    QStringList m_lines;
    QVector<QtMsgType> m_types;   // of each line
    QtMessageHandler m_previous = nullptr;
    MessageCapture *m_outer = nullptr;
};

} // namespace orvtest
