#include "common/Fps.h"

#include <QQuickWindow>
#include <QTimer>

Fps::Fps(QQuickItem *parent)
    : QQuickItem(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &Fps::tick);
    connect(this, &QQuickItem::windowChanged, this, &Fps::onWindowChanged);
    m_timer->start(1000);
}

Fps::~Fps()
{
    // The window may outlive the item and go on rendering.
    disconnect(m_frameConnection);
}

void Fps::setTickInterval(int msec)
{
    m_timer->start(msec);
}

void Fps::onWindowChanged(QQuickWindow *window)
{
    // Frames of a window the item has left are not its frames.
    disconnect(m_frameConnection);
    if (window)
        m_frameConnection = connect(window, &QQuickWindow::afterRendering, this, &Fps::countFrame,
                                    Qt::DirectConnection);
}

void Fps::countFrame()
{
    m_frameCount.fetchAndAddRelaxed(1);
}

void Fps::tick()
{
    m_fps = m_frameCount.fetchAndStoreRelaxed(0);
    emit fpsChanged();
}
