// End to end: the local venue, orvane_pad (offscreen) against it, an operator's card swiped on
// the serial reader stand-in, a function screen reached, the program quit; every request the
// terminal made passed the venue's checks.

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPad = QStringLiteral(ORVANE_PAD_BIN);
const QString kVenue = QStringLiteral(ORVANE_VENUE_BIN);
const QString kSerialReader = QStringLiteral(ORVANE_SERIAL_READER_BIN);
const QString kSeed = QStringLiteral(ORVANE_SOURCE_DIR "/tools/venue/venue.json");
const QByteArray kOperatorCard = "5A3C9E72";
const QString kFunction = QStringLiteral("ROOMINFO_CTRL");

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

}   // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void operatorReachesAFunction();

private:
    QJsonObject control(const char *method, const QString &what) const
    {
        httplib::Client cli("127.0.0.1", m_apiPort);
        const std::string path = ("/__venue/" + what).toStdString();
        auto res = QByteArray(method) == "GET" ? cli.Get(path.c_str())
                                               : cli.Post(path.c_str(), "{}", "application/json");
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object() : QJsonObject();
    }
    bool waitForFile(const QString &path, int timeoutMs = 30000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (QFileInfo(path).size() > 0)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    QTemporaryDir m_run;
    QProcess m_venue;
    QProcess m_reader;
    int m_apiPort = 0;
    int m_ssePort = 0;
    QString m_pty;
};

void TstEndToEnd::initTestCase()
{
    QVERIFY(m_run.isValid());
    QFile::setPermissions(m_run.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_reader.start(kSerialReader, {m_run.path()});
    QVERIFY2(m_reader.waitForStarted(), qPrintable(m_reader.errorString()));
    QVERIFY(waitForFile(m_run.filePath("staff-serial-pty")));
    QFile ptyFile(m_run.filePath("staff-serial-pty"));
    QVERIFY(ptyFile.open(QIODevice::ReadOnly));
    m_pty = QString::fromUtf8(ptyFile.readAll()).trimmed();

    m_venue.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_venue.start(kVenue,
                  {QStringLiteral("--seed"), kSeed, QStringLiteral("--port"), QStringLiteral("0"),
                   QStringLiteral("--sse-port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                   m_run.filePath("venue.ports")});
    QVERIFY2(m_venue.waitForStarted(), qPrintable(m_venue.errorString()));
    QVERIFY(waitForFile(m_run.filePath("venue.ports")));
    const QJsonObject ports = readJson(m_run.filePath("venue.ports"));
    m_apiPort = ports.value(QStringLiteral("apiPort")).toInt();
    m_ssePort = ports.value(QStringLiteral("ssePort")).toInt();
    QVERIFY(m_apiPort > 0 && m_ssePort > 0);

    // the terminal's server settings, as scripts/run writes them
    const QJsonObject seed = readJson(kSeed);
    const QJsonObject terminal = seed.value(QStringLiteral("terminals")).toArray().first().toObject();
    QSettings settings(m_run.filePath("server-settings.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("service_ip"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("service_port"), QString::number(m_apiPort));
    settings.setValue(
        QStringLiteral("appid"),
        seed.value(QStringLiteral("store")).toObject().value(QStringLiteral("appid")).toString());
    settings.setValue(QStringLiteral("deviceNo"), terminal.value(QStringLiteral("deviceNo")).toString());
    settings.setValue(QStringLiteral("deviceKey"), terminal.value(QStringLiteral("deviceKey")).toString());
    settings.sync();
    QFile::setPermissions(m_run.filePath("server-settings.ini"), QFile::ReadOwner | QFile::WriteOwner);

    // the terminal's local settings: the staff reader is the serial one, on the stand-in's port
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("endtoend"));
        db.setDatabaseName(m_run.filePath("orvane_pad.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("CREATE TABLE sys_config (                            id INTEGER PRIMARY "
                                  "KEY AUTOINCREMENT NOT NULL,"
                                  "                             code VARCHAR(128) NOT NULL UNIQUE,"
                                  "                            value VARCHAR(128) NOT NULL DEFAULT(''))")));
        for (const auto &kv : {qMakePair(QStringLiteral("staff_device_type"), QStringLiteral("0")),
                               qMakePair(QStringLiteral("staff_device_com"), m_pty)}) {
            q.prepare(QStringLiteral("INSERT INTO sys_config (code, value) VALUES (?, ?)"));
            q.addBindValue(kv.first);
            q.addBindValue(kv.second);
            QVERIFY(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("endtoend"));
}

void TstEndToEnd::cleanupTestCase()
{
    if (m_venue.state() != QProcess::NotRunning) {
        control("POST", QStringLiteral("quit"));
        if (!m_venue.waitForFinished(10000))
            m_venue.kill();
    }
    if (m_reader.state() != QProcess::NotRunning) {
        m_reader.terminate();
        if (!m_reader.waitForFinished(5000))
            m_reader.kill();
    }
}

void TstEndToEnd::operatorReachesAFunction()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcess pad;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("ORVANE_SERVER_SETTINGS"), m_run.filePath("server-settings.ini"));
    env.insert(QStringLiteral("ORVANE_SSE_PORT"), QString::number(m_ssePort));
    env.insert(QStringLiteral("ORVANE_RUN_DIR"), m_run.path());
    env.insert(QStringLiteral("ORVANE_START_DELAY_MS"), QStringLiteral("0"));
    env.insert(QStringLiteral("ORVANE_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANE_SMOKE_FUNCTION"), kFunction);
    pad.setProcessEnvironment(env);
    pad.setWorkingDirectory(m_run.path());
    pad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pad.start(kPad, QStringList());
    QVERIFY2(pad.waitForStarted(), qPrintable(pad.errorString()));

    QByteArray out;
    auto waitFor = [&](const QByteArray &line, int timeoutMs, const std::function<void()> &meanwhile = {}) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            out += pad.readAllStandardOutput();
            if (out.contains(line))
                return true;
            if (pad.state() == QProcess::NotRunning) {
                out += pad.readAllStandardOutput();
                return out.contains(line);
            }
            if (meanwhile)
                meanwhile();
            pad.waitForReadyRead(200);
        }
        return false;
    };

    QVERIFY2(waitFor("orvane_pad: main page shown", 30000), out.constData());
    // the push stream is open for the configured functions
    QTRY_VERIFY_WITH_TIMEOUT(
        control("GET", QStringLiteral("state")).value(QStringLiteral("openStreams")).toInt() >= 1, 30000);
    QVERIFY2(waitFor("orvane_pad: smoke: choosing", 30000), out.constData());
    // what the terminal read from the venue's configuration: store name, the menu without the
    // settings entry, the station number (and the push topics made from it)
    QVERIFY2(out.contains("orvane_pad: smoke: store \""
                          + readJson(kSeed)
                                .value(QStringLiteral("store"))
                                .toObject()
                                .value(QStringLiteral("name"))
                                .toString()
                                .toUtf8()
                          + "\", 7 tiles, station \"1\""),
             out.constData());
    const QJsonArray topics =
        control("GET", QStringLiteral("state")).value(QStringLiteral("streamTopics")).toArray();
    QVERIFY(!topics.isEmpty());
    QCOMPARE(topics.last().toString(),
             QStringLiteral("CALLCHGDATA,CALL_V5_DATA_1,CALL_V5_QUEUE_1,ROOMCALLSERVER,ROOMSTATUS,"
                            "STAFFSTATUS,ZYCALL_DATA_1,ZYCALL_QUEUE_,ZYCALL_QUEUE_1"));

    // swipe until the login dialog takes the card (a swipe with no listener is dropped)
    QElapsedTimer lastSwipe;
    const auto swipe = [&] {
        if (lastSwipe.isValid() && lastSwipe.elapsed() < 1000)
            return;
        lastSwipe.restart();
        QFile fifo(m_run.filePath("staff-serial-in"));
        if (fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fifo.write(kOperatorCard + "\r\n");
    };
    // a login that ends without the screen ends the program at once; the venue says why
    QVERIFY2(
        waitFor("orvane_pad: smoke: screen " + kFunction.toLatin1() + " shown", 30000, swipe),
        (out + "venue's refusals: "
         + QJsonDocument(control("GET", QStringLiteral("rejections"))).toJson(QJsonDocument::Compact))
            .constData());
    QVERIFY2(pad.waitForFinished(30000), "the program did not quit");
    QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pad.exitCode(), 0);

    // every request the terminal made passed the venue's checks
    const QJsonArray requests =
        control("GET", QStringLiteral("requests")).value(QStringLiteral("requests")).toArray();
    QVERIFY(!requests.isEmpty());
    QStringList calls;
    for (const QJsonValue &r : requests) {
        const QJsonObject o = r.toObject();
        calls << o.value(QStringLiteral("path")).toString();
        QVERIFY2(o.value(QStringLiteral("accepted")).toBool(), QJsonDocument(o).toJson().constData());
    }
    QVERIFY(
        control("GET", QStringLiteral("rejections")).value(QStringLiteral("rejections")).toArray().isEmpty());
    QVERIFY(calls.contains(QStringLiteral("/baa00/getSysInitConfig")));
    bool loggedIn = false;
    for (const QJsonValue &r : requests) {
        const QJsonObject o = r.toObject();
        loggedIn = loggedIn
            || (o.value(QStringLiteral("path")).toString() == QLatin1String("/baa00/login")
                && o.value(QStringLiteral("code")).toString() == QLatin1String("0"));
    }
    QVERIFY(loggedIn);
}

QTEST_GUILESS_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
