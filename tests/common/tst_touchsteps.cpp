// The taps a touch's delayed step holds: from the step's making until it shows a dialog (then they
// are dropped) or ends without one (then they go on, in order, as they would have); a press made
// before the hold ends as it began. Tapped through a real window as a finger does.
#include "common/TouchSteps.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

class TestTouchSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void heldTaps_data();
    void heldTaps();
    void pressBeforeTheHold();

private:
    int clicks() const { return m_window->property("clicks").toInt(); }
    void tap() { QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50)); }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestTouchSteps::initTestCase()
{
    TouchSteps::instance();
    QQmlComponent c(&m_engine);
    c.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
              "Window { id: w; width: 100; height: 100; visible: true; property int clicks: 0\n"
              "  MouseArea { anchors.fill: parent; onClicked: ++w.clicks } }",
              QUrl());
    m_window.reset(qobject_cast<QQuickWindow *>(c.create()));
    QVERIFY2(m_window, qPrintable(c.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTouchSteps::init()
{
    m_window->setProperty("clicks", 0);
    QVERIFY(!TouchSteps::instance()->holding());
}

void TestTouchSteps::heldTaps_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("clicks");   // the taps made while held that reach the window
    QTest::newRow("ends without a dialog") << "ended" << 2;
    QTest::newRow("shows a dialog") << "dialog" << 0;
    QTest::newRow("goes with its page") << "destroyed" << 2;
}

void TestTouchSteps::heldTaps()
{
    QFETCH(QString, end);
    QFETCH(int, clicks);
    TouchSteps *steps = TouchSteps::instance();
    const int droppedBefore = steps->droppedPresses();
    auto step = std::make_unique<QObject>();
    steps->pending(step.get());
    tap();
    tap();
    QTest::qWait(50);
    QCOMPARE(this->clicks(), 0);   // held while the step is to come
    steps->running(step.get());
    if (end == QLatin1String("dialog"))
        steps->dialogShown();
    if (end == QLatin1String("destroyed"))
        step.reset();
    else
        steps->ended(step.get());
    QVERIFY(!steps->holding());
    QTRY_COMPARE(this->clicks(), clicks);
    QTest::qWait(50);
    QCOMPARE(this->clicks(), clicks);   // each once
    QCOMPARE(steps->droppedPresses() - droppedBefore, 2 - clicks);
    tap();   // the hold is over
    QCOMPARE(this->clicks(), clicks + 1);
}

// A finger down before the step was made lifts as it would have: the touch it began counts, also
// when the step then shows a dialog.
void TestTouchSteps::pressBeforeTheHold()
{
    TouchSteps *steps = TouchSteps::instance();
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QObject step;
    steps->pending(&step);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(clicks(), 1);
    steps->running(&step);
    steps->dialogShown();
    steps->ended(&step);
    QTest::qWait(50);
    QCOMPARE(clicks(), 1);
}

QTEST_MAIN(TestTouchSteps)
#include "tst_touchsteps.moc"
