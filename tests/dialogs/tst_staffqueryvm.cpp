// Staff look-up by exact staff number against the fake cloud server.
#include "dialogs/StaffQueryVm.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QSignalSpy>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

// One fake server serves the whole class, and the rows differ in its reply and in the typed
// number. For each row lookups() routes the reply, scripts the expected toast, calls queryApi and
// checks signals and request straight after it. Nothing waits in between, so queryApi has to
// finish the request and emit its signal before it returns.
class TestStaffQueryVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void lookups_data();
    void lookups();

private:
    FakeCloudServer m_server;
};

void TestStaffQueryVm::lookups_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");   // "" for no match
    QTest::addColumn<QString>("toast");

    // 120 stands before 12 on purpose: typing "12" would give 甲 if a prefix counted as a match,
    // and 乙 comes out only when the whole number is compared.
    const QByteArray list =
        R"({"code":"0","msg":"ok","data":[{"staffNo":"120","staffName":"甲"},{"staffNo":"12","staffName":"乙"}]})";
    QTest::newRow("exact match, not prefix") << list << "12"
                                             << "乙"
                                             << "";
    QTest::newRow("no exact match") << list << "1"
                                    << ""
                                    << "未查到对应工号的信息";
    QTest::newRow("case matters") << QByteArray(
        R"({"code":"0","msg":"ok","data":[{"staffNo":"a7","staffName":"丙"}]})")
                                  << "A7"
                                  << ""
                                  << "未查到对应工号的信息";
    QTest::newRow("empty list") << QByteArray(R"({"code":"0","msg":"ok","data":[]})") << "12"
                                << ""
                                << "未查到对应工号的信息";
    // A refusal shows the server's own msg, where an empty or unmatched list shows the fixed
    // not-found text.
    QTest::newRow("refused") << QByteArray(R"({"code":"500","msg":"服务器忙"})") << "12"
                             << ""
                             << "服务器忙";
}

void TestStaffQueryVm::lookups()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, toast);
    orvtest::pointConfigAt(m_server);
    m_server.routeApi("GET", "/bea01/getStaffList", FakeReply::json(reply));
    orvtest::ScriptedToasts toasts;
    if (!toast.isEmpty())
        toasts.expect(toast, "error");

    StaffQueryVm vm;
    QSignalSpy success(&vm, &StaffQueryVm::successSignal);
    QSignalSpy error(&vm, &StaffQueryVm::errorSignal);
    vm.queryApi(typed);
    QVERIFY(toasts.done());
    // The number must reach the server as typed, so "A7" goes out as "A7" although the list holds
    // "a7".
    QCOMPARE(m_server.lastRequest().jsonData().value("staffNo").toString(), typed);
    if (name.isEmpty()) {
        QCOMPARE(error.count(), 1);
        QCOMPARE(success.count(), 0);
    } else {
        QCOMPARE(error.count(), 0);
        QCOMPARE(success.count(), 1);
        // The typed number fills the first two arguments and the name the third: "12" gives {"12",
        // "12", "乙"}.
        QCOMPARE(success.first(), (QVariantList{typed, typed, name}));
    }
}

QTEST_MAIN(TestStaffQueryVm)
#include "tst_staffqueryvm.moc"
