// Runs every tst_*.qml of this folder. The setup gives the QML what main gives it before
// its first load: registered types and the root-context properties.
#include "common/Fps.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"

#include <QFontDatabase>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Reads pixels of item grabs (grabToImage), since window grabs are empty on the headless
// software backend.
class TestImages : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE int alpha(const QImage &image, int x, int y) const { return qAlpha(image.pixel(x, y)); }
};

class QmlTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        registerQtFontAwesome();
        qmlRegisterType<Fps>("Fps", 1, 0, "Fps");
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // The terminal loads its icon font from res/fonts; any installed family does here.
        engine->rootContext()->setContextProperty(QStringLiteral("iconfont"),
                                                  QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        engine->rootContext()->setContextProperty(QStringLiteral("testImages"), new TestImages(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_qml, QmlTestSetup)

#include "tst_qml.moc"
