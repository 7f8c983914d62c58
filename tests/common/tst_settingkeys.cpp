// How readers take the local settings: flags, the input-blocking exception, the reader kind,
// numbers with their absent values and the grid-column floors, and a key read through the store.
#include "common/LocalSettings.h"
#include "common/SettingKeys.h"
#include "common/Sqlite.h"

#include <QtTest>

namespace keys = orv::keys;

class TestSettingKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Sqlite store;   // a fresh working folder: create the table the readers query
        QVERIFY(store.open());
        QVERIFY(store.createTable());
        store.close();
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");

        // flags: exactly "1"
        QTest::newRow("flag 1") << "flag"
                                << "1" << 1;
        QTest::newRow("flag absent") << "flag"
                                     << "" << 0;
        QTest::newRow("flag 0") << "flag"
                                << "0" << 0;
        QTest::newRow("flag true") << "flag"
                                   << "true" << 0;
        QTest::newRow("flag 11") << "flag"
                                 << "11" << 0;
        // input blocking: every value but "0" is on
        QTest::newRow("block absent") << "block"
                                      << "" << 1;
        QTest::newRow("block 1") << "block"
                                 << "1" << 1;
        QTest::newRow("block x") << "block"
                                 << "x" << 1;
        QTest::newRow("block 0") << "block"
                                 << "0" << 0;
        // reader kind: "1" the keyboard-wedge reader, anything else serial
        QTest::newRow("wedge 1") << "wedge"
                                 << "1" << 1;
        QTest::newRow("wedge 0") << "wedge"
                                 << "0" << 0;
        QTest::newRow("wedge absent") << "wedge"
                                      << "" << 0;
        // numbers: base 10, text that is no number reads as 0, may be negative
        QTest::newRow("number 12") << "number"
                                   << "12" << 12;
        QTest::newRow("number -3") << "number"
                                   << "-3" << -3;
        QTest::newRow("number 010") << "number"
                                    << "010" << 10;
        QTest::newRow("number 0x10") << "number"
                                     << "0x10" << 0;
        QTest::newRow("number abc") << "number"
                                    << "abc" << 0;
        // an absent count keeps its default (zy_count 2); a stored one counts even when 0
        QTest::newRow("zy_count absent") << "zyCount"
                                         << "" << 2;
        QTest::newRow("zy_count 0") << "zyCount"
                                    << "0" << 0;
        QTest::newRow("zy_count 3") << "zyCount"
                                    << "3" << 3;
        // grid columns: used above the grid's floor, else 8
        QTest::newRow("cons 4") << "consColumns"
                                << "4" << 8;
        QTest::newRow("cons 5") << "consColumns"
                                << "5" << 5;
        QTest::newRow("cons absent") << "consColumns"
                                     << "" << 8;
        QTest::newRow("room 7") << "roomColumns"
                                << "7" << 8;
        QTest::newRow("room 9") << "roomColumns"
                                << "9" << 9;
        QTest::newRow("technicians 4") << "jsColumns"
                                       << "4" << 8;
        QTest::newRow("technicians 5") << "jsColumns"
                                       << "5" << 5;
    }

    void readingRules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, stored);
        QFETCH(int, expected);

        int actual = -999;
        if (rule == "flag")
            actual = keys::isSet(stored);
        else if (rule == "block")
            actual = keys::isBlockInputOn(stored);
        else if (rule == "wedge")
            actual = keys::isWedgeReader(stored);
        else if (rule == "number")
            actual = keys::toNumber(stored);
        else if (rule == "zyCount")
            actual = keys::numberOr(stored, keys::kZyCountDefault);
        else if (rule == "consColumns")
            actual = keys::itemColumns(keys::toNumber(stored), keys::kConsItemColumnsFloor);
        else if (rule == "jsColumns")
            actual = keys::itemColumns(keys::toNumber(stored), keys::kJsItemColumnsFloor);
        else if (rule == "roomColumns")
            actual = keys::itemColumns(keys::toNumber(stored), keys::kRoomItemColumnsFloor);
        else
            QFAIL(qPrintable("unknown rule " + rule));
        QCOMPARE(actual, expected);
    }

    // The names reach the store as the texts they stand for; an empty store reads as absent.
    void readsThroughTheStore()
    {
        QCOMPARE(orv::getSqlData(keys::kStaffDeviceBlockInput), QString());
        QVERIFY(keys::isBlockInputOn(orv::getSqlData(keys::kStaffDeviceBlockInput)));
        QVERIFY(!orv::localFlag(keys::kIsUseTts));

        QVERIFY(orv::setSqlData(QStringLiteral("is_use_tts"), QStringLiteral("1")));
        QVERIFY(orv::setSqlData(QStringLiteral("staff_device_block_input"), QStringLiteral("0")));
        QVERIFY(orv::localFlag(keys::kIsUseTts));
        QVERIFY(!keys::isBlockInputOn(orv::getSqlData(keys::kStaffDeviceBlockInput)));
    }
};

QTEST_GUILESS_MAIN(TestSettingKeys)

#include "tst_settingkeys.moc"
