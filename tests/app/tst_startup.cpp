// Start-up helpers of main: the fonts beside the program and the choice of speech engine.
#include "app/AppFonts.h"
#include "app/SpeechEngine.h"
#include "common/LoggerThread.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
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

    void speechEngineChoice_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("speech-dispatcher first") << QStringList{"flite", "speechd"} << "speechd";
        QTest::newRow("flite next") << QStringList{"flite"} << "flite";
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("unknown only") << QStringList{"mock"} << "";
    }

    void speechEngineChoice()
    {
        QFETCH(QStringList, available);
        QFETCH(QString, chosen);
        QCOMPARE(pickSpeechEngine(available), chosen);
    }
};

QTEST_MAIN(TestStartup)

#include "tst_startup.moc"
