// The scale dialog's view model: readings published from the scale's thread land on the GUI
// thread, and only real changes signal.
#include "modules/module2/SensorVm.h"

#include "net/GlobalConfig.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <thread>

class TestSensorVm : public QObject
{
    Q_OBJECT

private slots:
    void readingsFromAnotherThread();
    void identicalReadingsAreQuiet();
};

void TestSensorVm::readingsFromAnotherThread()
{
    SensorVm vm;
    QThread *applied = nullptr;
    connect(&vm, &SensorVm::weightChanged, &vm, [&] { applied = QThread::currentThread(); });
    std::thread scale([] {
        emit GlobalConfig::getInstance()->sensorUpdate(QStringLiteral("重量稳定"), 1.25, QStringLiteral("kg"), false, true);
    });
    scale.join();
    QTRY_COMPARE_WITH_TIMEOUT(vm.weight(), 1.25, 10000);
    QCOMPARE(applied, QThread::currentThread());
    QCOMPARE(vm.status(), QStringLiteral("重量稳定"));
    QCOMPARE(vm.unit(), QStringLiteral("kg"));
    QVERIFY(vm.isTrae());
    QVERIFY(!vm.isZero());
}

void TestSensorVm::identicalReadingsAreQuiet()
{
    SensorVm vm;
    QSignalSpy weight(&vm, &SensorVm::weightChanged);
    QSignalSpy status(&vm, &SensorVm::statusChanged);
    QSignalSpy zero(&vm, &SensorVm::isZeroChanged);
    vm.data(QStringLiteral("重量不稳定"), 0.5, QStringLiteral("kg"), true, false);
    vm.data(QStringLiteral("重量不稳定"), 0.5, QStringLiteral("kg"), true, false);
    QCOMPARE(weight.count(), 1);
    QCOMPARE(status.count(), 1);
    QCOMPARE(zero.count(), 1);

    // A destroyed view model no longer listens.
    { SensorVm gone; }
    emit GlobalConfig::getInstance()->sensorUpdate(QStringLiteral("重量稳定"), 0.7, QStringLiteral("kg"), false, false);
    QCOMPARE(vm.weight(), 0.7);
    // The scale is not open in a test: zero and tare change nothing until a reading comes.
    vm.zero();
    vm.trae();
    QCOMPARE(vm.weight(), 0.7);
}

QTEST_MAIN(TestSensorVm)
#include "tst_sensorvm.moc"
