// The self-update road against the stand-in updater: the download address and its check, the
// private work folder, the job bytes, the progress messages and the ways out.
#include "common/CardMask.h"
#include "dialogs/UpdateVm.h"
#include "net/GlobalConfig.h"

#include "MessageCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that can't be opened reads as empty bytes, just like an empty file. Tests that need a
// file to be absent therefore ask QFileInfo::exists instead.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, and succeeds only if every byte was accepted. The file is closed on
// return, so a process started afterwards finds the new content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}   // namespace

// Each test runs UpdateVm with a real child process, the test updater. That program gets its
// behaviour from the text in m_script and leaves the job it was given in m_record, so a test
// writes the script, calls startUpdate(), waits for the process to end or the buttons to return,
// and then looks at both sides. Configuration, work folder and quit counter are shared by the
// tests, and init() and cleanup() put them back between runs.
class TestUpdateVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadAddress_data();
    void downloadAddress();
    void jobAndPrivateFolder();
    void progress_data();
    void progress();
    void upToDateOffersNothing();
    void missingUpdaterGivesButtonsBack();
    void updaterThatCannotStartGivesButtonsBack();
    void plantedFolderRefused();
    void secondTouchWhileRunningDoesNothing();
    void outputLoggedMaskedBeforeTheCut();

private:
    // Holds the cache folder, the job record and the script, so whatever the tests write
    // disappears with this object.
    QTemporaryDir m_home;
    QString m_record;
    QString m_script;
    // Counts calls of the quit hook; init() sets it back to zero, so the number belongs to one
    // test or row.
    int m_quits = 0;
    GlobalConfig *m_config = nullptr;
    // Owned by the test: made in init(), deleted in cleanup(). The configuration is given the
    // pointer but does not delete it.
    VersionDto *m_version = nullptr;
};

void TestUpdateVm::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Must be set before the work folder is first asked for, or the tests would clear and fill the
    // folder in the user's real cache. jobAndPrivateFolder() checks that the folder lies below
    // m_home.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath("cache")));
    m_record = m_home.filePath("job.json");
    m_script = m_home.filePath("script.txt");
    qputenv("ORVANE_UPDATER_RECORD", QFile::encodeName(m_record));
    qputenv("ORVANE_UPDATER_SCRIPT", QFile::encodeName(m_script));
    m_config = GlobalConfig::getInstance();
    // The view model takes the updater from the folder of the running program, so that folder is
    // set to where the test updater was built.
    m_config->setExeFilePath(QFileInfo(QStringLiteral(ORVANE_UPDATER_PATH)).absolutePath());
    m_config->setExeFileName("orvane_pad");
    // The hook counts the quit, so progress() can go on and check the state after step 4.
    UpdateVm::setQuitHook([this] { ++m_quits; });
}

void TestUpdateVm::init()
{
    m_quits = 0;
    QFile::remove(m_record);
    // The refusal tests check that no updater was copied, which would mean nothing if a copy from
    // an earlier test were still there.
    QDir(UpdateVm::workFolder()).removeRecursively();
    // The default script reports step 1 and ends. It never reaches step 4, so a test that doesn't
    // write its own script sees no quit and gets its buttons back.
    QVERIFY(writeFile(m_script, "outln {\"success\":true,\"step\":1}\n"));
    m_config->setApiUrl("http://10.0.0.5:8080/api");
    m_version = new VersionDto;
    m_version->setVersion("0.2.09");
    m_version->setExt("修复若干问题");
    m_config->setNewVersion(m_version);
}

// The configuration has to let go of the version before it is deleted, or it would hold a dangling
// pointer until the next init(). The last line carries out deletions that the test left pending,
// so they don't run in the middle of the next one.
void TestUpdateVm::cleanup()
{
    m_config->setNewVersion(nullptr);
    delete m_version;
    m_version = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestUpdateVm::downloadAddress_data()
{
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("hosts");   // the server setting "update_hosts"
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    const QString api = "http://10.0.0.5:8080/api";
    // With no address from the server, the one used is built from the API address: scheme, host
    // and port stay, and the path /api gives way to /update/3.zip.
    QTest::newRow("empty: from the server") << api << "" << ""
                                            << "http://10.0.0.5:8080/update/3.zip" << true;
    // Only the path may be replaced. A plain text replacement of "api" would also damage the host
    // api.venue.cn.
    QTest::newRow("empty, host named api") << "http://api.venue.cn:8080/api" << "" << ""
                                           << "http://api.venue.cn:8080/update/3.zip" << true;
    // The port takes no part in the check: 9000 is accepted although the API is on 8080.
    QTest::newRow("same host, other port") << api << "" << "http://10.0.0.5:9000/pkg/orvane.zip"
                                           << "http://10.0.0.5:9000/pkg/orvane.zip" << true;
    QTest::newRow("same host, https") << api << "" << "https://10.0.0.5/orvane.zip"
                                      << "https://10.0.0.5/orvane.zip" << true;
    // https does not make up for an unknown host.
    QTest::newRow("https elsewhere") << api << "" << "https://cdn.example.com/orvane.zip"
                                     << "https://cdn.example.com/orvane.zip" << false;
    // The setting is a comma-separated list. The space after the comma is dropped and case is
    // ignored, so "CDN.example.com" admits cdn.example.com.
    QTest::newRow("listed host") << api << "mirror.example.com, CDN.example.com"
                                 << "https://cdn.example.com/orvane.zip"
                                 << "https://cdn.example.com/orvane.zip" << true;
    // Being listed covers the host alone; the scheme must still be right, so file is refused.
    QTest::newRow("listed host, file scheme") << api << "cdn.example.com" << "file://cdn.example.com/x.zip"
                                              << "file://cdn.example.com/x.zip" << false;
    QTest::newRow("foreign host") << api << "" << "http://evil.example.com/orvane.zip"
                                  << "http://evil.example.com/orvane.zip" << false;
    QTest::newRow("host as prefix") << api << "" << "http://10.0.0.50/orvane.zip"
                                    << "http://10.0.0.50/orvane.zip" << false;
    QTest::newRow("local file") << api << "" << "file:///tmp/orvane.zip"
                                << "file:///tmp/orvane.zip" << false;
    // Without a scheme the text parses as a bare path with no host, even though it starts with the
    // server's address.
    QTest::newRow("no scheme") << api << "" << "10.0.0.5/orvane.zip"
                               << "10.0.0.5/orvane.zip" << false;
}

void TestUpdateVm::downloadAddress()
{
    QFETCH(QString, api);
    QFETCH(QString, hosts);
    QFETCH(QString, url);
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    m_config->setApiUrl(api);
    // Written for every row, the empty value too, or the mirror list of one row would still admit
    // hosts in the next.
    m_config->setRegValue(UpdateVm::kUpdateHostsSetting, hosts);
    m_version->setUrl(url);

    UpdateVm vm;
    QCOMPARE(vm.oldVer(), QString("0.2.08"));
    QCOMPARE(vm.newVer(), QString("0.2.09"));
    QCOMPARE(vm.ext(), QString("修复若干问题"));
    // The address is reported even where it will be refused; the check comes with startUpdate().
    QCOMPARE(vm.downloadUrl(), address);

    orvtest::MessageCapture capture;
    // Has to be announced before the call. It also makes the warning compulsory, since QtTest
    // fails a test whose announced message does not arrive.
    if (!allowed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("download address refused"));
    vm.startUpdate();
    if (allowed) {
        // The buttons go off within startUpdate() itself, before the event loop runs. The record
        // is written by the child process, so it is read only after that has ended.
        QVERIFY(!vm.isBtnEnable());
        QTRY_VERIFY(!vm.isUpdaterRunning());
        QCOMPARE(QJsonDocument::fromJson(readFile(m_record)).object().value("url").toString(), address);
    } else {
        // A refusal is settled inside the call, hence no waiting: the buttons are still on, no
        // process runs, and neither a job nor a copy of the updater exists.
        QVERIFY(vm.isBtnEnable());
        QVERIFY(!vm.isUpdaterRunning());
        QVERIFY(!QFileInfo::exists(m_record));
        QVERIFY(!QFileInfo::exists(UpdateVm::workFolder() + "/" + UpdateVm::updaterFileName()));
    }
}

void TestUpdateVm::jobAndPrivateFolder()
{
    // A leftover updater, and a folder left open to others, from an earlier run.
    const QString folder = UpdateVm::workFolder();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    const QString copy = folder + "/" + UpdateVm::updaterFileName();
    QVERIFY(writeFile(copy, "stale"));

    m_version->setUrl("");   // the server names no address
    UpdateVm vm;
    vm.startUpdate();
    QTRY_VERIFY(!vm.isUpdaterRunning());

    // The job is compared byte for byte: compact JSON with its keys in alphabetical order, as
    // QJsonObject writes them. Renaming or adding a key changes what the updater receives and must
    // be matched here.
    const QByteArray expected = "{\"app\":\"" + m_config->getExeFilePath().toUtf8()
        + "\",\"dir\":\"Orvane_Pad\",\"name\":\"orvane_pad\",\"output\":\"" + folder.toUtf8()
        + "\",\"url\":\"http://10.0.0.5:8080/update/3.zip\"}";
    QCOMPARE(readFile(m_record), expected);
    QCOMPARE(readFile(copy), readFile(QStringLiteral(ORVANE_UPDATER_PATH)));
    // Masks out the owner's bits and requires the six for group and others to be clear, although
    // the folder was opened to everyone above. An existing folder therefore has to be tightened,
    // not just reused.
    QCOMPARE(QFileInfo(folder).permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    QVERIFY(folder.startsWith(m_home.path()));
}

void TestUpdateVm::progress_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("texts");   // every value the progress line took, in order
    QTest::addColumn<bool>("enabledAtEnd");
    QTest::addColumn<int>("quits");

    const QString s1 = "正在下载文件...", s2 = "正在解压文件...", s3 = "正在替换文件...";
    // Step 4 empties the line, quits once and leaves the buttons off.
    QTest::newRow("one per line, then step 4")
        << QByteArray("outln {\"success\":true,\"step\":1}\noutln {\"success\":true,\"step\":2}\n"
                      "outln {\"success\":true,\"step\":3}\noutln {\"success\":true,\"step\":4}\n")
        << QStringList{s1, s2, s3, ""} << false << 1;
    // Neither object counts, not even the first, so the line never changes and the buttons return
    // when the updater ends.
    QTest::newRow("two on one line are not a message")
        << QByteArray("out {\"success\":true,\"step\":1}{\"success\":true,\"step\":2}\n")
        << QStringList{""} << true << 0;
    // The unclosed brace must not swallow what follows: reading starts afresh on the next line,
    // and steps 1 and 2 still show.
    QTest::newRow("a stray brace in a log line")
        << QByteArray("outln fetching {mirror 2\noutln {\"success\":true,\"step\":1}\n"
                      "outln {\"success\":true,\"step\":2}\noutln {\"success\":true,\"step\":4}\n")
        << QStringList{s1, s2, ""} << false << 1;
    // "out" writes no line break, so the text left over when the process ends has to be read as a
    // last line.
    QTest::newRow("last message without a line break")
        << QByteArray("out {\"success\":true,\"step\":3}\n") << QStringList{s3} << true << 0;
    // The pause makes the halves arrive separately. They must be kept and joined to
    // {"success":true,"step":3} before anything is parsed.
    QTest::newRow("one split over two writes")
        << QByteArray("out {\"success\":tr\nsleep 100\noutln ue,\"step\":3}\n") << QStringList{s3} << true
        << 0;
    // Step 7 empties the line as step 4 does, but does not quit, and the buttons come back.
    QTest::newRow("unknown step empties")
        << QByteArray("outln {\"success\":true,\"step\":1}\noutln {\"success\":true,\"step\":7}\n")
        << QStringList{s1, ""} << true << 0;
    // The failed message names step 2, yet its text must not appear: the line stays at step 1.
    QTest::newRow("failure gives buttons back, line kept") << QByteArray(
        "outln {\"success\":true,\"step\":1}\noutln {\"success\":false,\"step\":2}\nsleep 5000\n")
                                                           << QStringList{s1} << true << 0;
    // Four near misses: success is absent, success is a text with other words before the object,
    // step is a text, and a well-formed message comes on the error output.
    QTest::newRow("incomplete or foreign output changes nothing shown")
        << QByteArray("outln {\"step\":1}\noutln hello {\"success\":\"yes\",\"step\":1}\n"
                      "outln {\"success\":true,\"step\":\"2\"}\nerr {\"success\":true,\"step\":3}\n")
        << QStringList{""} << true << 0;
    // The note holds }{ and an escaped quote. Counting braces without regard to strings would cut
    // the object short and lose step 2.
    QTest::newRow("braces inside texts")
        << QByteArray("outln {\"success\":true,\"note\":\"}{\\\"\",\"step\":2}\n") << QStringList{s2} << true
        << 0;
    QTest::newRow("crash") << QByteArray("outln {\"success\":true,\"step\":1}\nexit 3\n") << QStringList{s1}
                           << true << 0;
}

void TestUpdateVm::progress()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, texts);
    QFETCH(bool, enabledAtEnd);
    QFETCH(int, quits);
    QVERIFY(writeFile(m_script, script));

    UpdateVm vm;
    QStringList seen;
    // Connected before the start so that the first text is not missed. Reading the value inside
    // the slot keeps each one in order, including the empty text after step 4.
    connect(&vm, &UpdateVm::downloadValChanged, &vm, [&] { seen << vm.downloadVal(); });
    // A step that changes nothing visible still counts: follow every message through quits too.
    vm.startUpdate();
    // The buttons never return after step 4, so those rows wait for the process to end. The others
    // wait for the buttons, with a longer limit because of the scripts that sleep.
    if (enabledAtEnd)
        QTRY_VERIFY_WITH_TIMEOUT(vm.isBtnEnable(), 10000);
    else
        QTRY_VERIFY(!vm.isUpdaterRunning());
    if (texts == QStringList{""})
        texts.clear();   // nothing ever changed the line
    QCOMPARE(seen, texts);
    QCOMPARE(vm.isBtnEnable(), enabledAtEnd);
    QCOMPARE(m_quits, quits);
}

void TestUpdateVm::upToDateOffersNothing()
{
    // init() has already set a version, so it is taken away again here; cleanup() still deletes it
    // through m_version.
    m_config->setNewVersion(nullptr);   // opened from the main page: nothing newer known
    UpdateVm vm;
    QCOMPARE(vm.newVer(), QString());
    QVERIFY(!vm.hasNewVersion());
    vm.startUpdate();
    QVERIFY(vm.isBtnEnable());
    QVERIFY(!vm.isUpdaterRunning());
    QVERIFY(!QFileInfo::exists(UpdateVm::workFolder() + "/" + UpdateVm::updaterFileName()));
}

void TestUpdateVm::missingUpdaterGivesButtonsBack()
{
    m_config->setExeFilePath(m_home.filePath("nowhere"));
    UpdateVm vm;
    vm.startUpdate();
    // Put back before the checks: a failing QVERIFY leaves the function at once, and later tests
    // would then look for the updater in the wrong folder.
    m_config->setExeFilePath(QFileInfo(QStringLiteral(ORVANE_UPDATER_PATH)).absolutePath());
    QVERIFY(vm.isBtnEnable());
    QVERIFY(!vm.isUpdaterRunning());
    QVERIFY(!QFileInfo::exists(m_record));
}

// The updater file exists here, so the failure comes from starting it, not from finding it. That
// is reported through the event loop, which is why the checks wait, unlike those for a missing
// updater.
void TestUpdateVm::updaterThatCannotStartGivesButtonsBack()
{
    const QString dir = m_home.filePath("broken");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(writeFile(dir + "/" + UpdateVm::updaterFileName(), "not a program\n"));
    m_config->setExeFilePath(dir);
    UpdateVm vm;
    vm.startUpdate();
    m_config->setExeFilePath(QFileInfo(QStringLiteral(ORVANE_UPDATER_PATH)).absolutePath());
    QTRY_VERIFY(vm.isBtnEnable());
    // The process's error and its end arrive apart on a loaded machine.
    QTRY_VERIFY(!vm.isUpdaterRunning());
    QCOMPARE(vm.downloadVal(), QString());
}

void TestUpdateVm::plantedFolderRefused()
{
    // A link in place of the work folder could point anywhere: nothing is copied or started.
    const QString folder = UpdateVm::workFolder();
    // A link can't be created where a folder of that name exists.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_home.filePath("elsewhere")));
    QVERIFY(QFile::link(m_home.filePath("elsewhere"), folder));
    UpdateVm vm;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a private folder"));
    vm.startUpdate();
    QVERIFY(vm.isBtnEnable());
    // Looks in the link's target: a copy made through the link would turn up there.
    QVERIFY(!QFileInfo::exists(m_home.filePath("elsewhere/") + UpdateVm::updaterFileName()));
    // Removes the link and not its target, so the next init() meets no link in place of the
    // folder.
    QVERIFY(QFile::remove(folder));
}

void TestUpdateVm::secondTouchWhileRunningDoesNothing()
{
    // The pause keeps the updater running while the second touch comes.
    QVERIFY(writeFile(m_script, "sleep 300\noutln {\"success\":true,\"step\":1}\n"));
    UpdateVm vm;
    orvtest::MessageCapture capture;
    vm.startUpdate();
    QVERIFY(vm.isUpdaterRunning());
    vm.startUpdate();   // would kill the running updater and start another
    QVERIFY(!vm.isBtnEnable());
    QTRY_COMPARE(vm.downloadVal(), QString("正在下载文件..."));
    QTRY_VERIFY(!vm.isUpdaterRunning());
    QVERIFY(vm.isBtnEnable());
    // QProcess warns when it is started twice or destroyed while running, so silence shows that
    // the first process was left alone.
    QCOMPARE(capture.count("QProcess"), 0);
    QCOMPARE(capture.count("Orvane_Pad"), 1);   // the work folder is logged once per start
}

// A line of the updater's that is no progress message is logged in part, masked before the cut: no
// piece of a card number at its end, as many masked ones as the kept part holds.
void TestUpdateVm::outputLoggedMaskedBeforeTheCut()
{
    // "uids " and 60 uids of twelve characters, masked to nine: 56 whole ones in 512 characters,
    // where a cut of the line first would keep 42 and a piece of the next
    QVERIFY(writeFile(m_script, "outln uids " + QByteArray("3A 10 00 29 ").repeated(60) + "\n"));
    UpdateVm vm;
    orvtest::MessageCapture capture;
    vm.startUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(vm.isBtnEnable(), 10000);
    QString logged;
    for (const QString &line : capture.lines()) {
        if (line.startsWith(QLatin1String("updater: uids")))
            logged = orv::maskCardsInText(line);   // as the log handler writes every line
    }
    // Each uid begins with 3A, so any left unmasked, whole or in part from its start, would show
    // here.
    QVERIFY2(!logged.contains(QLatin1String("3A")), qPrintable(logged));
    // "uids " takes 5 characters and each masked uid 9 with its space: 5 + 56 * 9 = 509. The 3
    // characters left over belong to the mask of the next one and hold no digits.
    QCOMPARE(logged.count(QLatin1String("****0029")), (512 - 5) / 9);
}

QTEST_MAIN(TestUpdateVm)
#include "tst_updatevm.moc"
