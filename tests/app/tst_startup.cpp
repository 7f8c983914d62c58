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
// The program's own fonts: their families are in the font database only when the test puts them.
const QString kIconFont = QStringLiteral(ORVANE_PROGRAM_FONTS "/iconfont.ttf");
const QString kProgramBold = QStringLiteral(ORVANE_PROGRAM_FONTS "/AlibabaPuHuiTi-2-85-Bold.ttf");

bool placeFont(const QTemporaryDir &dir, const QString &source, const QString &stem)
{
    QDir().mkpath(dir.filePath("res/fonts"));
    return QFile::link(source, dir.filePath("res/fonts/" + stem + ".ttf"));
}

// The program's four font files, in its order, each a link to `sources` (an empty one is left out).
bool placeFonts(const QTemporaryDir &dir, const QStringList &sources)
{
    static const QStringList stems{"iconfont", "AlibabaPuHuiTi-2-55-Regular", "AlibabaPuHuiTi-2-65-Medium",
                                   "AlibabaPuHuiTi-2-85-Bold"};
    for (int i = 0; i < stems.size(); ++i) {
        if (!sources.value(i).isEmpty() && !placeFont(dir, sources.at(i), stems.at(i)))
            return false;
    }
    return true;
}

}   // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // First, while the font database is not filled yet, as in the program: fontconfig reads the
    // folder, and no file is added to the application's fonts one by one. A folder that lacks a
    // file names it, as adding it would.
    void fontsFromTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(placeFonts(dir, {kIconFont, kDejaVu, kNotoRegular, kNotoBold}));
        QTemporaryDir lacking;
        QVERIFY(placeFonts(lacking, {kDejaVu, kDejaVu}));

        orv::addAppFontFolder(dir.path());
        orv::addAppFontFolder(lacking.path());
        const orv::AppFontSet set = orv::loadAppFonts(dir.path());
        QVERIFY2(set.failedPath.isEmpty(), qPrintable(set.failedPath));
        QCOMPARE(set.properties.size(), 4);
        QCOMPARE(set.properties.at(0), qMakePair(QStringLiteral("iconfont"), QStringLiteral("iconfont")));
        QCOMPARE(set.properties.at(1).second, QStringLiteral("DejaVu Sans"));
        QVERIFY2(set.properties.at(2).second.startsWith("Noto Sans CJK"), qPrintable(set.properties.at(2).second));
        QVERIFY(QFontDatabase().hasFamily(QStringLiteral("iconfont")));
        QVERIFY(QFontDatabase::applicationFontFamilies(0).isEmpty());

        const orv::AppFontSet partial = orv::loadAppFonts(lacking.path());
        QCOMPARE(partial.properties.size(), 2);
        QCOMPARE(partial.failedPath, lacking.filePath("res/fonts/AlibabaPuHuiTi-2-65-Medium.ttf"));
    }

    // A folder handed over after the database was filled: each file is added, the same families.
    void folderAfterTheDatabaseFilled()
    {
        QTemporaryDir dir;
        QVERIFY(placeFonts(dir, {kProgramBold, kDejaVu, kDejaVu, kNotoRegular}));
        QVERIFY(!QFontDatabase().families().isEmpty());
        orv::addAppFontFolder(dir.path());
        const orv::AppFontSet set = orv::loadAppFonts(dir.path());
        QVERIFY2(set.failedPath.isEmpty(), qPrintable(set.failedPath));
        QCOMPARE(set.properties.at(0).second, QStringLiteral("Alibaba PuHuiTi 2.0 85 Bold"));
        QCOMPARE(set.properties.at(2).second, QStringLiteral("DejaVu Sans"));
        QCOMPARE(QFontDatabase::applicationFontFamilies(0), QStringList{QStringLiteral("Alibaba PuHuiTi 2.0 85 Bold")});
    }

    void fontsPublished()
    {
        QTemporaryDir dir;
        QVERIFY(placeFonts(dir, {kDejaVu, kDejaVu, kNotoRegular, kNotoBold}));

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
        QVERIFY(placeFonts(dir, {kDejaVu, kDejaVu, QString(), kDejaVu}));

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
