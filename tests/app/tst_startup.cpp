// Start-up helpers of main: the fonts beside the program and the choice of speech engine.
#include "app/AppFonts.h"
#include "app/SceneGraph.h"
#include "app/SpeechEngine.h"
#include "common/LoggerThread.h"

#include "MessageCapture.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QQuickWindow>
#include <QtTest>

namespace {

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kNotoRegular = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
const QString kNotoBold = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");

bool placeFont(const QTemporaryDir &dir, const QString &source, const QString &stem)
{
    QDir().mkpath(dir.filePath("res/fonts"));
    return QFile::link(source, dir.filePath("res/fonts/" + stem + ".ttf"));
}

}   // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void fontsPublished()
    {
        QTemporaryDir dir;
        QVERIFY(placeFont(dir, kDejaVu, "iconfont"));
        QVERIFY(placeFont(dir, kDejaVu, "AlibabaPuHuiTi-2-55-Regular"));
        QVERIFY(placeFont(dir, kNotoRegular, "AlibabaPuHuiTi-2-65-Medium"));
        QVERIFY(placeFont(dir, kNotoBold, "AlibabaPuHuiTi-2-85-Bold"));

        QQmlEngine engine;
        QVERIFY(orv::registerAppFonts(&engine, dir.path()));
        QCOMPARE(engine.rootContext()->contextProperty("iconfont").toString(), QStringLiteral("DejaVu Sans"));
        // The medium row publishes under the regular name, so the regular name ends up there.
        const QString medium = engine.rootContext()->contextProperty("alibabaRegular").toString();
        QVERIFY2(medium.startsWith("Noto Sans CJK"), qPrintable(medium));
        QVERIFY(!engine.rootContext()->contextProperty("alibabaBold").toString().isEmpty());
    }

    void missingFontStopsAndIsLogged()
    {
        QTemporaryDir dir;
        QVERIFY(placeFont(dir, kDejaVu, "iconfont"));
        QVERIFY(placeFont(dir, kDejaVu, "AlibabaPuHuiTi-2-55-Regular"));
        QVERIFY(placeFont(dir, kDejaVu, "AlibabaPuHuiTi-2-85-Bold"));

        QTemporaryDir logs;
        LoggerThread::setLogDirectory(logs.path());
        QQmlEngine engine;
        QVERIFY(!orv::registerAppFonts(&engine, dir.path()));
        const QStringList files = QDir(logs.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile log(logs.filePath(files.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("AlibabaPuHuiTi-2-65-Medium.ttf"));
        QVERIFY(!engine.rootContext()->contextProperty("alibabaBold").isValid());
    }

    // The renderer: a backend named in the environment stands; else OpenGL when it works, else
    // the software renderer with one log line.
    void sceneGraphChoice()
    {
        const QByteArray saved = qgetenv("QT_QUICK_BACKEND");
        int probes = 0;
        auto works = [&probes] { ++probes; return true; };
        auto fails = [&probes] { ++probes; return false; };

        qputenv("QT_QUICK_BACKEND", "software");
        QCOMPARE(orv::chooseSceneGraph(fails), QStringLiteral("software"));
        qputenv("QT_QUICK_BACKEND", "");
        QCOMPARE(orv::chooseSceneGraph(fails), QStringLiteral("opengl"));
        QCOMPARE(probes, 0);

        qunsetenv("QT_QUICK_BACKEND");
        QQuickWindow::setSceneGraphBackend(QString());
        orvtest::MessageCapture capture;
        QCOMPARE(orv::chooseSceneGraph(works), QStringLiteral("opengl"));
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QString());
        QCOMPARE(orv::chooseSceneGraph(fails), QStringLiteral("software"));
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
        QCOMPARE(probes, 2);
        QCOMPARE(capture.count(QStringLiteral("软件渲染")), 1);
        qputenv("QT_QUICK_BACKEND", saved);
    }

    void speechEngineOrder_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("speech-dispatcher first") << QStringList{"flite", "speechd"} << QStringList{"speechd", "flite"};
        QTest::newRow("flite alone") << QStringList{"flite"} << QStringList{"flite"};
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("unknown only") << QStringList{"mock"} << QStringList{};
    }

    void speechEngineOrder()
    {
        QFETCH(QStringList, available);
        QFETCH(QStringList, order);
        QCOMPARE(::speechEngineOrder(available), order);
    }

    // The first engine of the order that is ready speaks; made engines that are not are dropped.
    void firstReadyEngineChosen_data()
    {
        QTest::addColumn<QStringList>("ready");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("first ready") << QStringList{"speechd", "flite"} << "speechd";
        QTest::newRow("first in error") << QStringList{"flite"} << "flite";
        QTest::newRow("none ready") << QStringList{} << "";
    }

    void firstReadyEngineChosen()
    {
        QFETCH(QStringList, ready);
        QFETCH(QString, chosen);
        QStringList made;
        QString got;
        struct Named final : SpeechEngine
        {
            bool ready = false;
            bool isReady() const override { return ready; }
            void say(const QString &) override {}
            QVector<QLocale> availableLocales() const override { return {}; }
            void setLocale(const QLocale &) override {}
            QStringList availableVoices() const override { return {}; }
            void setVoice(const QString &) override {}
            void setRate(double) override {}
            void setVolume(double) override {}
        };
        if (chosen.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("没有可用的语音引擎"));
        auto engine = chooseSpeechEngine({"speechd", "flite"}, [&](const QString &name) {
            made << name;
            auto e = std::make_unique<Named>();
            e->ready = ready.contains(name);
            return e;
        });
        QCOMPARE(engine != nullptr, !chosen.isEmpty());
        QCOMPARE(made.last(), chosen.isEmpty() ? QString("flite") : chosen);
    }

    // Qt's own engines on this machine: what is chosen is the first of the order that is ready
    // (speech-dispatcher's plugin without its daemon is not; flite alone is).
    void systemEngineSpeaks()
    {
        const QStringList order = ::speechEngineOrder(QTextToSpeech::availableEngines());
        QString firstReady;
        for (const QString &name : order) {
            if (createQtSpeechEngine(name)->isReady()) {
                firstReady = name;
                break;
            }
        }
        orvtest::MessageCapture capture;
        const std::unique_ptr<SpeechEngine> engine = createSystemSpeechEngine();
        if (firstReady.isEmpty()) {
            QVERIFY(!engine);
            QCOMPARE(capture.count(QStringLiteral("没有可用的语音引擎")), 1);
            QSKIP("no speech engine works on this machine (install flite's plugin or speech-dispatcher)");
        }
        QVERIFY(engine);
        QVERIFY(engine->isReady());
        QVERIFY(capture.contains(QStringLiteral("语音引擎: ") + firstReady));
        engine->say(QStringLiteral("一号"));
        QTRY_VERIFY_WITH_TIMEOUT(engine->isReady(), 20000);
    }
};

QTEST_MAIN(TestStartup)

#include "tst_startup.moc"
