/*
 * Picks the renderer Qt Quick will use: a trial context on an offscreen surface tells whether
 * OpenGL works, and a failed trial switches the scene graph to software.
 */
#include "app/SceneGraph.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtDebug>

bool orv::openGlWorks()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, because makeCurrent needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

QString orv::chooseSceneGraph(const std::function<bool()> &openGlProbe)
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        const QString named = qEnvironmentVariable("QT_QUICK_BACKEND");
        return named.isEmpty() ? QStringLiteral("opengl") : named;
    }
    // Without a working OpenGL driver (a virtual machine, the offscreen platform) the first
    // window would abort the program.
    if (openGlProbe())
        return QStringLiteral("opengl");
    // Takes effect only if set before the first QQuickWindow is constructed.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qWarning() << "OpenGL 不可用, 使用 Qt Quick 软件渲染";
    return QStringLiteral("software");
}
