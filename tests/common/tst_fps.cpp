#include "common/Fps.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

class TestFps : public QObject
{
    Q_OBJECT

private slots:
    void startsAtZero();
    void itemOutsideWindowReportsZeroEveryTick();
    void countsFramesOfItsWindowOnly();
};

void TestFps::startsAtZero()
{
    Fps fps;
    QCOMPARE(fps.fps(), 0);
    QVERIFY(!fps.flags().testFlag(QQuickItem::ItemHasContents));
}

void TestFps::itemOutsideWindowReportsZeroEveryTick()
{
    Fps fps;
    fps.setTickInterval(20);
    QSignalSpy ticks(&fps, &Fps::fpsChanged);
    QTRY_VERIFY(ticks.count() >= 3);
    QCOMPARE(fps.fps(), 0);
}

// Frames come from grabbing the window, which renders one frame synchronously.
void TestFps::countsFramesOfItsWindowOnly()
{
    QQuickWindow first;
    first.resize(64, 64);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QQuickWindow second;   // never shown: renders nothing

    Fps fps;
    fps.setTickInterval(300);
    QSignalSpy ticks(&fps, &Fps::fpsChanged);
    fps.setParentItem(first.contentItem());

    // Start right after a tick, so all grabs land in one period.
    QVERIFY(ticks.wait());
    for (int i = 0; i < 5; ++i)
        first.grabWindow();
    QVERIFY(ticks.wait());
    QVERIFY2(fps.fps() >= 5, qPrintable(QString::number(fps.fps())));

    // Moved to another window: the first one's frames no longer count.
    fps.setParentItem(second.contentItem());
    QVERIFY(ticks.wait());
    for (int i = 0; i < 5; ++i)
        first.grabWindow();
    QVERIFY(ticks.wait());
    QCOMPARE(fps.fps(), 0);

    // And a window that renders nothing for a period reads 0, with a signal all the same.
    const int before = ticks.count();
    QVERIFY(ticks.wait());
    QCOMPARE(ticks.count(), before + 1);
    QCOMPARE(fps.fps(), 0);
}

QTEST_MAIN(TestFps)
#include "tst_fps.moc"
