// The one staff-password cipher: the "pwd_key" server setting, its default, known vectors.
#include "net/ServerSettings.h"
#include "net/StaffPassword.h"

#include "MessageCapture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestStaffPassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vectors_data();
    void vectors();
    void unusableKeyGivesNothing();

private:
    // Lives as long as the test object, so the settings file in it is shared by all cases and a
    // value set by one stays for the next.
    QTemporaryDir m_dir;
};

void TestStaffPassword::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any case runs, so setValue() writes to this temporary folder and not to a real
    // settings file.
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
}

void TestStaffPassword::vectors_data()
{
    // Expected texts come from `openssl enc -aes-256-ecb -K <hex of the key's ASCII bytes>`.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("cipher");
    QTest::newRow("default key") << ""
                                 << "123456"
                                 << "977648ddedbdb69f22cbf599559f7982";
    // The 32 characters serve as 32 key bytes just as they stand; read as hex digits they would
    // give only 16, too few for AES-256.
    QTest::newRow("configured key") << "00112233445566778899aabbccddeeff"
                                    << "Ab9z"
                                    << "36b18efaeb89dbe955cd0790110945c8";
}

void TestStaffPassword::vectors()
{
    QFETCH(QString, setting);
    QFETCH(QString, plain);
    QFETCH(QString, cipher);
    QVERIFY(ServerSettings::setValue(StaffPassword::kSettingName, setting));
    // An empty setting must select the default key.
    QCOMPARE(StaffPassword::key(), setting.isEmpty() ? QString(StaffPassword::kDefaultKey) : setting);
    // Starts after the setting is stored, so the check below covers what encipher() logs.
    orvtest::MessageCapture capture;
    QCOMPARE(StaffPassword::encipher(plain), cipher);
    QVERIFY(capture.lines().isEmpty());
}

void TestStaffPassword::unusableKeyGivesNothing()
{
    QVERIFY(ServerSettings::setValue(StaffPassword::kSettingName, "short-key"));
    orvtest::MessageCapture capture;
    // Has to precede encipher(), which logs the warning; if no such message comes, the case fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pwd_key.*not a usable"));
    QVERIFY(StaffPassword::encipher("123456").isEmpty());
    // The warning may name the setting but not its value.
    QVERIFY(!capture.contains("short-key"));
    QVERIFY(ServerSettings::setValue(StaffPassword::kSettingName, QString()));
}

QTEST_MAIN(TestStaffPassword)
#include "tst_staffpassword.moc"
