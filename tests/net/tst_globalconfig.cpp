/*
 * Exercises GlobalConfig, the object holding the terminal's settings, session state and libcurl
 * entry points, together with the ServerSettings file behind some of its values. Apart from the
 * singleton case, each test builds its own GlobalConfig on the stack, so no state passes between
 * cases through the shared instance. Property tests go through Qt's meta-object by name, which
 * lets one table cover many setters. The init() slot points an environment variable at a fresh
 * settings path before each case, and the file cases write there and read back through the config.
 * The libcurl cases load a real, an incomplete and an absent library and count what was resolved.
 */
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "MessageCapture.h"
#include "SignalCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QScopedPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Spies on every signal of an object, so a test can say "nothing at all was emitted".
int resolvedCount(const CurlApi &api)
{
    // The order here matters: the count is only meaningful if it lists the entry points in the
    // order they are resolved, with formfree tenth and global_cleanup last.
    const void *const entries[] = {
        reinterpret_cast<const void *>(api.global_init), reinterpret_cast<const void *>(api.easy_init),
        reinterpret_cast<const void *>(api.easy_setopt), reinterpret_cast<const void *>(api.easy_perform),
        reinterpret_cast<const void *>(api.easy_getinfo), reinterpret_cast<const void *>(api.easy_cleanup),
        reinterpret_cast<const void *>(api.slist_append), reinterpret_cast<const void *>(api.slist_free_all),
        reinterpret_cast<const void *>(api.formadd), reinterpret_cast<const void *>(api.formfree),
        reinterpret_cast<const void *>(api.global_cleanup)};
    // Counts the leading run of resolved entry points; anything set after a gap is a fault.
    int count = 0;
    // The bound is tested first, so a full table stops at 11 without reading past the array.
    while (count < 11 && entries[count])
        ++count;
    // With nine entries set and formfree null, the count stops at 9 and this loop looks at slots 9
    // and 10. A global_cleanup set there would turn the result into -1.
    for (int i = count; i < 11; ++i) {
        if (entries[i])
            return -1;
    }
    return count;
}

} // namespace

// Qt Test runs the slots in declaration order, so moving singletonAcrossThreads() down would let
// another case create the shared instance before the race. A slot ending in _data fills the table
// for the slot of the same name.
class TestGlobalConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: no instance exists yet when the two threads race for it.
    void singletonAcrossThreads();

    void init();
    void defaults_data();
    void defaults();
    void freshInstanceState();
    void changeSignals_data();
    void changeSignals();
    void listPropertyComparesPointers();
    void plainMembersNeverSignal();

    void permissionsArePerOperator();
    void moduleRightTable_data();
    void moduleRightTable();

    void serverSettingsAbsentAndEmpty();
    void serverSettingsStoreOwnerOnly();
    void serverSettingsDefaultLocation();
    void mqttCredentialsFromServerSettings();

    void libcurlLoading_data();
    void libcurlLoading();
    void incompleteLibcurlIsNotInitialised();

private:
    // Holds the current case's directory. Replacing or destroying it also removes the directory
    // and the settings file inside.
    QScopedPointer<QTemporaryDir> m_settingsDir;
};

void TestGlobalConfig::singletonAcrossThreads()
{
    // Both semaphores start at zero. Each thread reports on ready and then blocks on go, so the
    // two are released together and reach getInstance() as close in time as possible.
    QSemaphore ready, go;
    GlobalConfig *seen[2] = {nullptr, nullptr};
    QThread *threads[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it while the thread may still be
        // starting; by reference, both threads could write to the same slot.
        threads[i] = QThread::create([&, i] {
            ready.release();
            go.acquire();
            seen[i] = GlobalConfig::getInstance();
        });
        threads[i]->start();
    }
    ready.acquire(2);
    go.release(2);
    for (QThread *thread : threads) {
        // The results are read only after both threads have been joined, which makes the plain
        // array enough to pass them back.
        QVERIFY(thread->wait(10000));
        delete thread;
    }
    QVERIFY(seen[0]);
    QCOMPARE(seen[0], seen[1]);
    QCOMPARE(GlobalConfig::getInstance(), seen[0]);
    // Made on a worker thread, it still belongs to the GUI thread.
    QCOMPARE(seen[0]->thread(), QCoreApplication::instance()->thread());
    // The nested user object needs the same check: moving a QObject to another thread takes along
    // its children only, and freshInstanceState() shows that userInfo() has no parent.
    QCOMPARE(seen[0]->userInfo()->thread(), QCoreApplication::instance()->thread());
}

void TestGlobalConfig::init()
{
    // Every case gets its own, initially absent, server settings file.
    m_settingsDir.reset(new QTemporaryDir);
    QVERIFY(m_settingsDir->isValid());
    // Only the path is set and no file is created. Qt Test calls init() before every test slot and
    // again for each data row, so a value written by one case is not seen by the next.
    qputenv(ServerSettings::kPathVariable,
            m_settingsDir->filePath(QStringLiteral("server.ini")).toLocal8Bit());
}

void TestGlobalConfig::defaults_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("iSysStatus") << "iSysStatus" << QVariant(0);
    QTest::newRow("dlgDeplyTime") << "dlgDeplyTime" << QVariant(15);
    QTest::newRow("initDelyTime") << "initDelyTime" << QVariant(120);
    QTest::newRow("zyCount") << "zyCount" << QVariant(2);
    QTest::newRow("jsCount") << "jsCount" << QVariant(0);
    QTest::newRow("mqttPort") << "mqttPort" << QVariant(61613);
    // This default and the password below hold only while the settings file lacks mqtt_user and
    // mqtt_pwd, which the fresh path from init() ensures.
    QTest::newRow("mqttUser") << "mqttUser" << QVariant(QStringLiteral("admin"));
    QTest::newRow("mqttPwd") << "mqttPwd" << QVariant(QStringLiteral("lanterns"));
    QTest::newRow("currentVer") << "currentVer" << QVariant(QStringLiteral("0.2.08"));
    QTest::newRow("currentMod") << "currentMod" << QVariant(QString());
    QTest::newRow("storeName") << "storeName" << QVariant(QString());
    QTest::newRow("zyTtsText") << "zyTtsText" << QVariant(QString());
    QTest::newRow("jsTtsText") << "jsTtsText" << QVariant(QString());
    QTest::newRow("isCommonPlay") << "isCommonPlay" << QVariant(QString());
    QTest::newRow("sseUrl") << "sseUrl" << QVariant(QString());
    QTest::newRow("token") << "token" << QVariant(QString());
    QTest::newRow("operCode") << "operCode" << QVariant(QString());
    QTest::newRow("isVisSysConfig") << "isVisSysConfig" << QVariant(false);
    QTest::newRow("isNoMethod") << "isNoMethod" << QVariant(false);
    QTest::newRow("isZyNeedAuth") << "isZyNeedAuth" << QVariant(false);
    QTest::newRow("isConSinglePrint") << "isConSinglePrint" << QVariant(false);
    // This is the name of the test program itself, so renaming the test executable means changing
    // this row.
    QTest::newRow("exeFileName") << "exeFileName" << QVariant(QStringLiteral("tst_globalconfig"));
    QTest::newRow("exeFilePath") << "exeFilePath"
                                 << QVariant(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    // Null object pointers.
    for (const char *name : {"qtParams", "sysConfig", "sysConfig1", "jspzConfig", "funcMenu",
                             "newVersion", "userInfoBak"})
        QTest::newRow(name) << QString::fromLatin1(name) << QVariant();
}

void TestGlobalConfig::defaults()
{
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    GlobalConfig config;
    const QVariant value = config.property(property.toLatin1().constData());
    QVERIFY2(value.isValid(), "no such property");
    // An invalid expected value marks the rows for object pointers. Their types differ, so they
    // are only compared with null as QObject pointers.
    if (!expected.isValid()) {
        QCOMPARE(value.value<QObject *>(), nullptr);
        return;
    }
    QCOMPARE(value.toString(), expected.toString());
    // The text comparison alone would accept the string "0" for the integer 0; the type check
    // tells them apart.
    QCOMPARE(value.userType(), expected.userType());
}

void TestGlobalConfig::freshInstanceState()
{
    GlobalConfig config;
    QVERIFY(config.userInfo());
    QVERIFY(config.userInfo()->staffNo().isEmpty());
    QVERIFY(config.userInfo()->departments().isEmpty());
    QVERIFY(config.userInfo()->parent() == nullptr);
    QVERIFY(config.modAuths().isEmpty());
    QVERIFY(config.secret().isEmpty());   // requests go unsigned
    QVERIFY(config.postNonce().isEmpty());
    QVERIFY(config.apiUrl().startsWith(QLatin1String("https://")));
    QCOMPARE(QUrl(config.apiUrl()).path(), QString());
    QVERIFY(config.workAreaList()->isEmpty());
    // Two calls must give the same list object, because callers change it in place, as
    // plainMembersNeverSignal() does with append().
    QCOMPARE(config.workAreaList(), config.workAreaList());
    QVERIFY(config.getACodes().isEmpty());
    QVERIFY(config.authRules().isEmpty());
    QVERIFY(!config.isHaveAuth(QStringLiteral("9902")));
    QCOMPARE(resolvedCount(config.curlApi()), 0);
    for (int member : {config.jsItemCount, config.consItemCount, config.roomItemCount,
                       config.jsAssignType, config.stopServerPrintCount,
                       config.leaveRoomPrintCount, config.isHandCardDevice})
        QCOMPARE(member, 0);

    // 35 notifying properties, each with <name>Changed.
    const QMetaObject *meta = config.metaObject();
    int notifying = 0;
    // Starting at propertyOffset() leaves out objectName, which is inherited from QObject. A
    // property added to GlobalConfig must be writable, have a matching Changed signal and raise
    // the expected count.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QVERIFY2(property.hasNotifySignal() && property.isWritable(), property.name());
        QCOMPARE(property.notifySignal().name(), QByteArray(property.name()) + "Changed");
        ++notifying;
    }
    QCOMPARE(notifying, 35);
}

void TestGlobalConfig::changeSignals_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<int>("emitted");

    // The rows store the addresses of these objects and are used after this function has returned,
    // so the objects must be static.
    static SysConfigDto configA, configB;
    static UserDto userA, userB;

    QTest::newRow("text same") << "storeName" << QVariant("兰汀") << QVariant("兰汀") << 0;
    QTest::newRow("text differs") << "storeName" << QVariant("兰汀") << QVariant("汤泉") << 1;
    // QString treats null and empty as equal, so going from one to the other counts as no change
    // in either direction.
    QTest::newRow("null to empty text") << "storeName" << QVariant(QString())
                                        << QVariant(QLatin1String("")) << 0;
    QTest::newRow("empty text to null") << "isCommonPlay" << QVariant(QLatin1String(""))
                                        << QVariant(QString()) << 0;
    QTest::newRow("int same") << "zyCount" << QVariant(3) << QVariant(3) << 0;
    QTest::newRow("int differs") << "iSysStatus" << QVariant(0) << QVariant(2) << 1;
    QTest::newRow("bool same") << "isNoMethod" << QVariant(true) << QVariant(true) << 0;
    QTest::newRow("bool differs") << "isVisSysConfig" << QVariant(false) << QVariant(true) << 1;
    QTest::newRow("pointer same") << "sysConfig" << QVariant::fromValue(&configA)
                                  << QVariant::fromValue(&configA) << 0;
    QTest::newRow("pointer differs") << "sysConfig" << QVariant::fromValue(&configA)
                                     << QVariant::fromValue(&configB) << 1;
    // Null is accepted as a value like any other, and leaving a non-null pointer for it counts as
    // one change.
    QTest::newRow("pointer to null") << "userInfo" << QVariant::fromValue(&userA)
                                     << QVariant::fromValue<UserDto *>(nullptr) << 1;
    QTest::newRow("other pointer") << "userInfoBak" << QVariant::fromValue(&userA)
                                   << QVariant::fromValue(&userB) << 1;
    QTest::newRow("program path same") << "exeFilePath" << QVariant("/opt/a") << QVariant("/opt/a") << 0;
    QTest::newRow("program name differs") << "exeFileName" << QVariant("a") << QVariant("b") << 1;
}

void TestGlobalConfig::changeSignals()
{
    QFETCH(QString, property);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(int, emitted);

    GlobalConfig config;
    const QByteArray name = property.toLatin1();
    QVERIFY(config.setProperty(name.constData(), first));
    // The spy is attached after the first value is set, so only the step from first to second is
    // counted. For "int differs", 0 is stored unseen and setting 2 must give a total of 1.
    orvtest::AllSignals all(&config);
    QVERIFY(config.setProperty(name.constData(), second));
    // The total covers all signals of the object, so a setter that also announced some other
    // property would fail here.
    QCOMPARE(all.total(), emitted);
    if (emitted) {
        const QMetaProperty meta = config.metaObject()->property(
            config.metaObject()->indexOfProperty(name.constData()));
        QSignalSpy again(&config, meta.notifySignal());
        // Setting the same value once more must be silent, which shows that the comparison is made
        // against the value just stored.
        QVERIFY(config.setProperty(name.constData(), second));
        QCOMPARE(again.count(), 0);
    }
    // The setter stores what it was given; it neither copies nor frees objects.
    QCOMPARE(config.property(name.constData()), second);
}

void TestGlobalConfig::listPropertyComparesPointers()
{
    GlobalConfig config;
    ModAuthDto a, b;
    config.setModAuths(Array<ModAuthDto *>{&a, &b});
    QSignalSpy spy(&config, &GlobalConfig::modAuthsChanged);
    // This is a new Array holding the same two pointers in the same order, so it counts as equal.
    config.setModAuths(Array<ModAuthDto *>{&a, &b});
    QCOMPARE(spy.count(), 0);
    // Both records are default-constructed and look alike, so only a comparison of the pointers,
    // position by position, notices the swap.
    config.setModAuths(Array<ModAuthDto *>{&b, &a});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(config.modAuths().first(), &b);
}

void TestGlobalConfig::plainMembersNeverSignal()
{
    GlobalConfig config;
    orvtest::AllSignals all(&config);
    config.setApiUrl(QStringLiteral("http://10.0.0.2:8080/api"));
    config.setSecret(QStringLiteral("s3"));
    config.setPostNonce(QStringLiteral("n1"));
    config.replacePermissions({QStringLiteral("9902")});
    config.workAreaList()->append({QStringLiteral("01"), QStringLiteral("前厅")});
    config.jsItemCount = 5;
    QCOMPARE(all.total(), 0);
    QCOMPARE(config.apiUrl(), QStringLiteral("http://10.0.0.2:8080/api"));
    QCOMPARE(config.secret(), QStringLiteral("s3"));
    QCOMPARE(config.postNonce(), QStringLiteral("n1"));
    QCOMPARE(config.workAreaList()->first().areaName, QStringLiteral("前厅"));

    QSignalSpy wait(&config, &GlobalConfig::waitMethodChanged);
    // Despite the shared name, calling waitMethod() does not emit waitMethodChanged; sendSignal()
    // does.
    config.waitMethod();
    QCOMPARE(wait.count(), 0);
    config.sendSignal();
    QCOMPARE(wait.count(), 1);
}

void TestGlobalConfig::permissionsArePerOperator()
{
    GlobalConfig config;
    QVERIFY(!config.isHaveAuth(QStringLiteral("9902")));

    // A supervisor logs in, then an operator without the consumption right.
    config.replacePermissions({QStringLiteral("9902"), QStringLiteral("9903")});
    QVERIFY(config.isHaveAuth(QStringLiteral("9902")));
    QVERIFY(config.isHaveAuth(QStringLiteral("9903")));
    QVERIFY(!config.isHaveAuth(QStringLiteral("09902")));   // codes compare as texts

    // The new set replaces the old one instead of adding to it. Merging would leave 9902 and 9903
    // from the previous login usable by this operator.
    config.replacePermissions({QStringLiteral("9907")});
    QVERIFY(!config.isHaveAuth(QStringLiteral("9902")));
    QVERIFY(!config.isHaveAuth(QStringLiteral("9903")));
    QVERIFY(config.isHaveAuth(QStringLiteral("9907")));
    QCOMPARE(config.authMap().keys(), QStringList{QStringLiteral("9907")});

    config.replacePermissions({});
    QVERIFY(config.authMap().isEmpty());
}

void TestGlobalConfig::moduleRightTable_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("right");
    QTest::newRow("consumption") << "CONSUME_CTRL" << "9902";
    QTest::newRow("settings") << "SYS_CTRL" << "9920";
    QTest::newRow("room board") << "ROOMINFO_CTRL" << "9903";
    QTest::newRow("hand card") << "HANDCARD_CTRL" << "9901";
    QTest::newRow("bath queue") << "HELP_BASH_WAIT" << "9907";
    QTest::newRow("technician clock") << "STAFF_QTZ_CTRL" << "9904";
    QTest::newRow("wechat binding") << "WX_CARD_BIND" << "9901";
    QTest::newRow("calling queue") << "CALL_V5_QUEUE" << "9907";
    QTest::newRow("department stock") << "DEPART_STOCK" << "990208";
    // A code outside the table has to be absent, not mapped to an empty right; the test checks
    // contains() as well as the value.
    QTest::newRow("not in table") << "SELF_ORDER" << QString();
    QTest::newRow("empty code") << "" << QString();
}

void TestGlobalConfig::moduleRightTable()
{
    QFETCH(QString, function);
    QFETCH(QString, right);
    GlobalConfig config;
    // Nine rows above carry a right, so together with this size they pin the whole table: a new
    // entry needs a row and a higher count. Codes may share a right, as HANDCARD_CTRL and
    // WX_CARD_BIND do with 9901.
    QCOMPARE(config.authRoleMap().size(), 9);
    QCOMPARE(config.authRoleMap().contains(function), !right.isEmpty());
    QCOMPARE(config.authRoleMap().value(function), right);
}

void TestGlobalConfig::serverSettingsAbsentAndEmpty()
{
    const QString path = ServerSettings::location();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written by hand to control the raw form: one key present but empty, one plain number, and
    // one value with a comma, which INI readers such as QSettings take for a list when it is
    // unquoted.
    file.write("[General]\nservice_ip=\nservice_port=8080\nappid=a1,b2\n");
    file.close();

    GlobalConfig config;
    QCOMPARE(config.getRegValue(QStringLiteral("service_ip")), QString());
    // This key is not in the file, yet it reads the same as the empty service_ip, so callers
    // cannot tell the two apart.
    QCOMPARE(config.getRegValue(QStringLiteral("deviceKey")), QString());
    QCOMPARE(config.getRegValue(QStringLiteral("service_port")), QStringLiteral("8080"));
    // An unquoted comma is still one text.
    QCOMPARE(config.getRegValue(QStringLiteral("appid")), QStringLiteral("a1,b2"));

    // No file at all reads as empty too, and reading creates none.
    QVERIFY(QFile::remove(path));
    // The same config returned 8080 a moment ago, so an empty result shows that values are not
    // kept from an earlier read.
    QCOMPARE(config.getRegValue(QStringLiteral("service_port")), QString());
    QVERIFY(!QFile::exists(path));
}

void TestGlobalConfig::serverSettingsStoreOwnerOnly()
{
    orvtest::MessageCapture messages;
    // The comma, equals sign, semicolon and quotes all have a meaning in INI syntax, so the value
    // survives only if it is escaped on writing and restored on reading.
    const QString secret = QStringLiteral("k3y,with=odd;chars \"x\"");
    GlobalConfig config;
    config.setRegValue(QStringLiteral("deviceKey"), secret);
    config.setRegValue(QStringLiteral("service_ip"), QStringLiteral("10.1.2.3"));
    QCOMPARE(config.getRegValue(QStringLiteral("deviceKey")), secret);
    QCOMPARE(config.getRegValue(QStringLiteral("service_ip")), QStringLiteral("10.1.2.3"));

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(ServerSettings::location());
    QVERIFY(permissions & QFileDevice::ReadOwner);
    // No permission bit for group or others may be set, since the file holds the device key.
    QVERIFY(!(permissions & others));

    // Nothing named after the registry key lands in the working directory.
    const QStringList here = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : here)
        QVERIFY2(!entry.contains(QLatin1String("ORVANE_PAD")), qPrintable(entry));
    // Storing and reading the key must not write it to the log either; the capture has been open
    // since before the first write.
    QVERIFY(!messages.contains(QStringLiteral("k3y")));
}

void TestGlobalConfig::serverSettingsDefaultLocation()
{
    // Undoes what init() set, so that the built-in location is used. The next init() sets the
    // variable again.
    qunsetenv(ServerSettings::kPathVariable);
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // This must come before the write below: without a private directory the test would store its
    // value in the user's real configuration.
    QVERIFY2(!configHome.isEmpty(), "the test runner sets a private XDG_CONFIG_HOME");
    const QString path = ServerSettings::location();
    // The added slash keeps a sibling directory that merely starts with the same name from
    // matching.
    QVERIFY2(path.startsWith(configHome + QLatin1Char('/')), qPrintable(path));
    QVERIFY(ServerSettings::setValue(QStringLiteral("appid"), QStringLiteral("A9")));
    QVERIFY(QFile::exists(path));
    QCOMPARE(ServerSettings::value(QStringLiteral("appid")), QStringLiteral("A9"));
}

void TestGlobalConfig::mqttCredentialsFromServerSettings()
{
    QVERIFY(ServerSettings::setValue(QStringLiteral("mqtt_user"), QStringLiteral("desk7")));
    QVERIFY(ServerSettings::setValue(QStringLiteral("mqtt_pwd"), QStringLiteral("p@ss")));
    // Built after the values are written, as is the second instance below, so each one starts from
    // the file as it then stands.
    GlobalConfig configured;
    QCOMPARE(configured.mqttUser(), QStringLiteral("desk7"));
    QCOMPARE(configured.mqttPwd(), QStringLiteral("p@ss"));

    // An empty value keeps the default.
    QVERIFY(ServerSettings::setValue(QStringLiteral("mqtt_pwd"), QString()));
    GlobalConfig fallback;
    QCOMPARE(fallback.mqttPwd(), QStringLiteral("lanterns"));
}

void TestGlobalConfig::libcurlLoading_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("resolved");
    // An empty file name leaves the choice of library to initLibcurl(), so this row needs a
    // complete libcurl installed where the test runs.
    QTest::newRow("the system's libcurl") << QString() << true << 11;
    // The fake also exports curl_global_cleanup, which comes after the missing entry. A result of
    // 9 therefore requires loading to stop at the gap; resolving the last one anyway would make
    // resolvedCount() return -1.
    QTest::newRow("lacks curl_formfree") << QStringLiteral(ORVANE_FAKECURL_PATH) << false << 9;
    QTest::newRow("no library") << QStringLiteral("/nonexistent/libcurl-none.so") << false << 0;
}

void TestGlobalConfig::libcurlLoading()
{
    QFETCH(QString, fileName);
    QFETCH(bool, loaded);
    QFETCH(int, resolved);

    orvtest::MessageCapture messages;
    GlobalConfig config;
    QCOMPARE(config.initLibcurl(fileName), loaded);
    QCOMPARE(resolvedCount(config.curlApi()), resolved);
    // The success message must appear exactly when loading succeeded, so changing its text in the
    // loader means changing it here.
    QCOMPARE(messages.contains(QStringLiteral("初始化libcurl成功")), loaded);
}

void TestGlobalConfig::incompleteLibcurlIsNotInitialised()
{
    GlobalConfig config;
    QVERIFY(!config.initLibcurl(QStringLiteral(ORVANE_FAKECURL_PATH)));
    // Opening the same path again gives the module already in the process while it is still
    // loaded, so the counter read below is the one that a call to curl_global_init would have
    // raised.
    QLibrary fake(QStringLiteral(ORVANE_FAKECURL_PATH));
    auto calls = reinterpret_cast<int (*)()>(fake.resolve("fakecurl_global_init_calls"));
    // Resolving gives null if the library or the symbol is not found, so this check must come
    // before the call.
    QVERIFY(calls);
    QCOMPARE(calls(), 0);
}

// The guiless main still creates a QCoreApplication, which the singleton case needs for its thread
// comparison and the defaults need for the program path.
QTEST_GUILESS_MAIN(TestGlobalConfig)
#include "tst_globalconfig.moc"
