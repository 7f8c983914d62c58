#pragma once

#include <QAtomicInt>
#include <QQuickItem>

class QQuickWindow;
class QTimer;

// Invisible item that reports how many frames its window rendered in the last second.
class Fps : public QQuickItem
{
    Q_OBJECT
    // Hand-written rather than ORV_PROPERTY: read-only, and notified at every tick even
    // when the count stays the same.
    Q_PROPERTY(int fps READ fps NOTIFY fpsChanged)
public:
    explicit Fps(QQuickItem *parent = nullptr);
    ~Fps() override;

    int fps() const { return m_fps; }

    // Length of one counting period; 1000 ms unless a test shortens it.
    void setTickInterval(int msec);

signals:
    void fpsChanged();

private:
    void onWindowChanged(QQuickWindow *window);
    void countFrame();   // render thread
    void tick();

    int m_fps = 0;
    QAtomicInt m_frameCount {0};
    QTimer *m_timer = nullptr;
    QMetaObject::Connection m_frameConnection;
};
