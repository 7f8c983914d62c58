#include <QtTest>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent>

#include <cmath>
#include <memory>

#include "MessageCapture.h"
#include "common/MyMessage.h"

namespace {
const QString kComponents = QStringLiteral(ORVANE_SOURCE_DIR "/src/qml/Components/");
}

// Notes when a toast's display timer fires and when the toast hides, in ms since start().
class Stopwatch : public QObject
{
    Q_OBJECT
public:
    QElapsedTimer clock;
    QList<qint64> fired;
    QList<qint64> hidden;
    std::function<void()> onFired;

public slots:
    void displayFired()
    {
        fired << clock.elapsed();
        if (onFired)
            onFired();
    }
    void showChanged()
    {
        if (!sender()->property("show").toBool())
            hidden << clock.elapsed();
    }
};

class TestMyMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void showMessageTypes_data();
    void showMessageTypes();
    void errorsAndTheLog();
    void messageProperty();
    void oneInstanceAcrossThreads();
    void invokableFromQml();

    void toastDefaultsAndLooks_data();
    void toastDefaultsAndLooks();
    void toastHidesAfterItsTime_data();
    void toastHidesAfterItsTime();
    void secondMessageTiming_data();
    void secondMessageTiming();
    void messageDuringSlideOutStays();
    void clickHidesAtOnce();
    void successAfterAnErrorWaitsForIt_data();
    void successAfterAnErrorWaitsForIt();
    void heldSuccessDroppedByTheNextMessage_data();
    void heldSuccessDroppedByTheNextMessage();
    void toastTextIsPlain();
    void toastHoldsItsWholeText_data();
    void toastHoldsItsWholeText();
    void queuedWaitsForTheToast_data();
    void queuedWaitsForTheToast();

    void busyIndicatorDots();

private:
    QQuickWindow *makeToast(int normal = 300, int error = 900, int slideOut = 150);
    static void show(QObject *toast, const QString &msg, const QString &type);
    void watch(QQuickWindow *toast, Stopwatch &sw);

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_toast;
};

// The toast reports to the singleton when it has gone.
void TestMyMessage::initTestCase()
{
    qmlRegisterSingletonInstance("MyMessage", 1, 0, "MyMessage", MyMessage::getInstance());
    QQmlEngine::setObjectOwnership(MyMessage::getInstance(), QQmlEngine::CppOwnership);
}

// A toast left up goes with its test: what waits for the toast starts afresh.
void TestMyMessage::cleanup()
{
    m_toast.reset();
}

void TestMyMessage::showMessageTypes_data()
{
    QTest::addColumn<int>("infoType");
    QTest::addColumn<QString>("look");
    QTest::newRow("1 success") << 1 << "success";
    QTest::newRow("2 error") << 2 << "error";
    QTest::newRow("0 info") << 0 << "info";
    QTest::newRow("7 info") << 7 << "info";
    QTest::newRow("-1 info") << -1 << "info";
}

void TestMyMessage::showMessageTypes()
{
    QFETCH(int, infoType);
    QFETCH(QString, look);
    QSignalSpy spy(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    MyMessage::getInstance()->showMessage(QStringLiteral("开房成功"), infoType);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0), (QList<QVariant>{QStringLiteral("开房成功"), look}));
}

void TestMyMessage::errorsAndTheLog()
{
    MyMessage *m = MyMessage::getInstance();
    QSignalSpy spy(m, &MyMessage::showMessageSignal);
    orvtest::MessageCapture log;

    m->ShowError(QStringLiteral("toast only"));
    m->showError(QStringLiteral("toast and \"log\""));
    m->showOk(QStringLiteral("操作成功"));

    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0), (QList<QVariant>{QStringLiteral("toast only"), QStringLiteral("error")}));
    QCOMPARE(spy.at(1), (QList<QVariant>{QStringLiteral("toast and \"log\""), QStringLiteral("error")}));
    QCOMPARE(spy.at(2), (QList<QVariant>{QStringLiteral("操作成功"), QStringLiteral("success")}));
    // Only showError reaches the log, as the bare text.
    QCOMPARE(log.lines(), QStringList{QStringLiteral("toast and \"log\"")});
}

void TestMyMessage::messageProperty()
{
    MyMessage *m = MyMessage::getInstance();
    QSignalSpy spy(m, &MyMessage::messageChanged);
    QCOMPARE(m->message(), QString());
    m->setMessage(QStringLiteral("a"));
    m->setMessage(QStringLiteral("a"));
    QVERIFY(m->setProperty("message", QStringLiteral("b")));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(m->message(), QStringLiteral("b"));
    m->setMessage(QString());
}

void TestMyMessage::oneInstanceAcrossThreads()
{
    QList<QFuture<MyMessage *>> runs;
    for (int i = 0; i < 8; ++i)
        runs << QtConcurrent::run([] { return MyMessage::getInstance(); });
    for (auto &r : runs)
        QCOMPARE(r.result(), MyMessage::getInstance());
    QCOMPARE(MyMessage::getInstance()->parent(), nullptr);
}

void TestMyMessage::invokableFromQml()
{
    // The engine of the toasts: a singleton instance serves one engine.
    QQmlComponent c(&m_engine);
    c.setData("import QtQuick 2.15\nimport MyMessage 1.0\nQtObject {\n"
              "  function run() { MyMessage.showMessage('a', 2); MyMessage.ShowError('b');\n"
              "    MyMessage.showError('c'); MyMessage.showOk('d'); }\n}",
              QUrl());
    std::unique_ptr<QObject> obj(c.create());
    QVERIFY2(obj, qPrintable(c.errorString()));
    QSignalSpy spy(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    QVERIFY(QMetaObject::invokeMethod(obj.get(), "run"));
    QCOMPARE(spy.size(), 4);
    QCOMPARE(spy.at(3).at(1).toString(), QStringLiteral("success"));
}

QQuickWindow *TestMyMessage::makeToast(int normal, int error, int slideOut)
{
    QQmlComponent c(&m_engine, QUrl::fromLocalFile(kComponents + QStringLiteral("Message.qml")));
    auto *w = qobject_cast<QQuickWindow *>(c.create());
    if (!w) {
        qWarning() << c.errorString();
        return nullptr;
    }
    if (normal > 0) {
        w->setProperty("normalDuration", normal);
        w->setProperty("errorDuration", error);
        w->setProperty("slideOutDuration", slideOut);
    }
    m_toast.reset(w);
    return w;
}

// What the root window does with MyMessage.showMessageSignal.
void TestMyMessage::show(QObject *toast, const QString &msg, const QString &type)
{
    QMetaObject::invokeMethod(toast, "tell", Q_ARG(QVariant, msg), Q_ARG(QVariant, type),
                              Q_ARG(QVariant, MyMessage::getInstance()->toldLater()));
}

void TestMyMessage::watch(QQuickWindow *toast, Stopwatch &sw)
{
    QObject *timer = toast->findChild<QObject *>(QStringLiteral("displayTimer"));
    QVERIFY(timer);
    QVERIFY(connect(timer, SIGNAL(triggered()), &sw, SLOT(displayFired())));
    QVERIFY(connect(toast, SIGNAL(showChanged()), &sw, SLOT(showChanged())));
    sw.clock.start();
}

void TestMyMessage::toastDefaultsAndLooks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QColor>("box");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<QString>("icon");
    QTest::newRow("info") << "info" << QColor("#fdf6ec") << QColor("#faecd8") << QColor("#e6a23c") << "info-fill.png";
    QTest::newRow("success") << "success" << QColor("#f0f9eb") << QColor("#e1f3d8") << QColor("#43B00D")
                             << "success-fill.png";
    QTest::newRow("error") << "error" << QColor("#fef0f0") << QColor("#fde2e2") << QColor("#F13737")
                           << "error-fill.png";
    QTest::newRow("unknown") << "warning" << QColor("#fef0f0") << QColor("#fde2e2") << QColor("#F13737")
                             << "error-fill.png";
}

void TestMyMessage::toastDefaultsAndLooks()
{
    QFETCH(QString, type);
    QFETCH(QColor, box);
    QFETCH(QColor, border);
    QFETCH(QColor, textColor);
    QFETCH(QString, icon);

    QQuickWindow *w = makeToast(0, 0, 0);
    QVERIFY(w);
    QCOMPARE(w->property("show").toBool(), false);
    QCOMPARE(w->isVisible(), false);
    QCOMPARE(w->property("type").toString(), QStringLiteral("info"));
    QCOMPARE(w->property("errorDuration").toInt(), 10000);
    QCOMPARE(w->property("normalDuration").toInt(), 3000);
    QCOMPARE(w->property("slideOutDuration").toInt(), 300);
    QVERIFY(w->flags() & Qt::FramelessWindowHint);
    QVERIFY(w->flags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w->height(), 45);   // the main page's header band

    // An unknown type takes the error look, but no timer: the toast stays until clicked.
    show(w, QStringLiteral("look"), type);
    QVERIFY(w->isVisible());
    auto *boxItem = w->findChild<QQuickItem *>(QStringLiteral("box"));
    auto *label = w->findChild<QQuickItem *>(QStringLiteral("label"));
    auto *iconItem = w->findChild<QQuickItem *>(QStringLiteral("icon"));
    QVERIFY(boxItem && label && iconItem);
    QCOMPARE(boxItem->property("color").value<QColor>(), box);
    QCOMPARE(boxItem->property("border").value<QObject *>()->property("color").value<QColor>(), border);
    QCOMPARE(label->property("color").value<QColor>(), textColor);
    QCOMPARE(label->property("text").toString(), QStringLiteral("look"));
    QVERIFY(iconItem->property("source").toUrl().toString().endsWith(QStringLiteral("/images/") + icon));
    QCOMPARE(iconItem->x(), 15.0);
    QCOMPARE(label->x(), 51.0);
    // as wide as its text, with the box 15 wider on the right
    QCOMPARE(label->width(), label->property("implicitWidth").toReal());
    QCOMPARE(boxItem->width(), std::ceil(51.0 + label->width() + 15.0));
    QCOMPARE(w->width(), int(boxItem->width()));
    QObject *timer = w->findChild<QObject *>(QStringLiteral("displayTimer"));
    QCOMPARE(timer->property("running").toBool(), type != QLatin1String("warning"));
    QCOMPARE(timer->property("interval").toInt(), type == QLatin1String("error") ? 10000 : 3000);
}

void TestMyMessage::toastHidesAfterItsTime_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("displayMs");
    QTest::newRow("success") << "success" << 300;
    QTest::newRow("error") << "error" << 900;
}

void TestMyMessage::toastHidesAfterItsTime()
{
    QFETCH(QString, type);
    QFETCH(int, displayMs);
    QQuickWindow *w = makeToast();
    QVERIFY(w);
    Stopwatch sw;
    watch(w, sw);
    show(w, QStringLiteral("x"), type);
    QTRY_COMPARE(w->y(), 0);   // in the header band
    QTRY_COMPARE_WITH_TIMEOUT(sw.hidden.size(), 1, 5000);
    QCOMPARE(sw.fired.size(), 1);
    QVERIFY2(sw.fired.first() >= displayMs - 40, qPrintable(QString::number(sw.fired.first())));
    QVERIFY2(sw.fired.first() <= displayMs + 300, qPrintable(QString::number(sw.fired.first())));
    QVERIFY(sw.hidden.first() - sw.fired.first() >= 150 - 40);
    QTRY_COMPARE(w->y(), -45);   // slid out above it
    QVERIFY(!w->isVisible());
}

void TestMyMessage::secondMessageTiming_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("slideOutAfter"); // ms after the second message
    QTest::addColumn<int>("before");        // a wrong timer would fire at this point or later
    // Periods are long enough that a loaded machine's late timers cannot blur the two outcomes.
    // The running period goes on: 1000 - 500 (a restart would give 1000).
    QTest::newRow("success, success") << "success" << 500 << 900;
    // The display time changed, so the timer starts again: 1000 (no restart would give 2500).
    QTest::newRow("error, success") << "error" << 1000 << 2000;
}

void TestMyMessage::secondMessageTiming()
{
    QFETCH(QString, first);
    QFETCH(int, slideOutAfter);
    QFETCH(int, before);
    QQuickWindow *w = makeToast(1000, 3000);
    QVERIFY(w);
    Stopwatch sw;
    watch(w, sw);
    show(w, QStringLiteral("first"), first);
    QTest::qWait(500);
    const qint64 second = sw.clock.elapsed();
    show(w, QStringLiteral("second"), QStringLiteral("success"));
    QCOMPARE(w->property("text").toString(), QStringLiteral("second"));

    QTRY_COMPARE_WITH_TIMEOUT(sw.hidden.size(), 1, 5000);
    const qint64 after = sw.fired.first() - second;
    QVERIFY2(after >= slideOutAfter - 40 && after < before, qPrintable(QString::number(after)));
}

void TestMyMessage::messageDuringSlideOutStays()
{
    QQuickWindow *w = makeToast();
    QVERIFY(w);
    Stopwatch sw;
    watch(w, sw);
    // The second message lands in the next event after the first one started to slide out.
    sw.onFired = [&] {
        if (sw.fired.size() == 1)
            QTimer::singleShot(0, w, [w] { show(w, QStringLiteral("late"), QStringLiteral("success")); });
    };
    show(w, QStringLiteral("early"), QStringLiteral("success"));
    QTRY_COMPARE_WITH_TIMEOUT(sw.fired.size(), 1, 5000);
    QTRY_COMPARE(w->property("text").toString(), QStringLiteral("late"));
    QTRY_COMPARE(w->y(), 0);   // in the header band
    // Past the end of the first toast's slide-out, before the end of the second one's period.
    QTest::qWait(int(qMax<qint64>(0, sw.fired.first() + 200 - sw.clock.elapsed())));
    QVERIFY(sw.hidden.isEmpty());
    QVERIFY(w->isVisible());
    // It then gets a full period of its own.
    QTRY_COMPARE_WITH_TIMEOUT(sw.hidden.size(), 1, 5000);
    QVERIFY2(sw.fired.at(1) - sw.fired.at(0) >= 300 - 40, qPrintable(QString::number(sw.fired.at(1))));
}

void TestMyMessage::clickHidesAtOnce()
{
    // A long slide-out, so the click surely lands while the hide timer runs.
    QQuickWindow *w = makeToast(300, 900, 60000);
    QVERIFY(w);
    QObject *hideTimer = w->findChild<QObject *>(QStringLiteral("hideTimer"));
    QVERIFY(hideTimer);
    show(w, QStringLiteral("click me"), QStringLiteral("success"));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(hideTimer->property("running").toBool());

    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, 25));
    QCOMPARE(w->property("show").toBool(), false);
    QVERIFY(!w->isVisible());
    QVERIFY(!hideTimer->property("running").toBool());
}

// A receipt that failed to print before "操作成功": both are seen, the success once the error's
// toast has gone (by its time or by a click), and then for its own full time.
void TestMyMessage::successAfterAnErrorWaitsForIt_data()
{
    QTest::addColumn<bool>("printFails");
    QTest::addColumn<bool>("click");
    QTest::newRow("printed") << false << false;
    QTest::newRow("print error, times out") << true << false;
    QTest::newRow("print error, clicked away") << true << true;
}

void TestMyMessage::successAfterAnErrorWaitsForIt()
{
    QFETCH(bool, printFails);
    QFETCH(bool, click);
    QQuickWindow *w = makeToast(300, 900, 60);
    QVERIFY(w);
    MyMessage *m = MyMessage::getInstance();
    const QMetaObject::Connection rootWindow =
        connect(m, &MyMessage::showMessageSignal, w, [w](const QString &msg, const QString &type) { show(w, msg, type); });
    QSignalSpy spy(m, &MyMessage::showMessageSignal);
    Stopwatch sw;
    watch(w, sw);

    const quint64 mark = m->errorMark();
    if (printFails)
        m->showError(QStringLiteral("打印失败,未正确连接打印机"));
    m->showOkAfterErrorsSince(mark, QStringLiteral("操作成功"));
    if (printFails) {
        QCOMPARE(spy.size(), 1);
        QCOMPARE(w->property("text").toString(), QStringLiteral("打印失败,未正确连接打印机"));
        if (click) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, 25));
        }
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 5000);
        // not before the error's toast had its time, unless it was clicked away
        if (!click)
            QVERIFY2(sw.clock.elapsed() >= 900 + 60 - 40, qPrintable(QString::number(sw.clock.elapsed())));
    }
    QCOMPARE(spy.last(), (QList<QVariant>{QStringLiteral("操作成功"), QStringLiteral("success")}));
    QCOMPARE(w->property("text").toString(), QStringLiteral("操作成功"));
    QVERIFY(w->property("show").toBool());
    const qint64 shown = sw.clock.elapsed();
    // then the success has a full time of its own
    QTRY_VERIFY_WITH_TIMEOUT(!w->property("show").toBool(), 5000);
    QVERIFY2(sw.clock.elapsed() - shown >= 300 - 40, qPrintable(QString::number(sw.clock.elapsed() - shown)));
    disconnect(rootWindow);
}

// A success held behind a print error has lost its moment once another message replaces that
// error (another operation's failure, say): when the toast then hides, nothing more comes.
void TestMyMessage::heldSuccessDroppedByTheNextMessage_data()
{
    QTest::addColumn<int>("nextType");   // as showMessage takes it
    QTest::newRow("another operation's error") << 2;
    QTest::newRow("another success") << 1;
    QTest::newRow("an information") << 0;
}

void TestMyMessage::heldSuccessDroppedByTheNextMessage()
{
    QFETCH(int, nextType);
    MyMessage *m = MyMessage::getInstance();
    QSignalSpy spy(m, &MyMessage::showMessageSignal);
    const quint64 mark = m->errorMark();
    m->ShowError(QStringLiteral("打印失败,未正确连接打印机"));
    m->showOkAfterErrorsSince(mark, QStringLiteral("操作成功"));
    m->showMessage(QStringLiteral("保存失败"), nextType);
    m->toastHidden();
    m->toastHidden();
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.last().first().toString(), QStringLiteral("保存失败"));
}

// A message is drawn as its characters: the server's texts reach the toast.
void TestMyMessage::toastTextIsPlain()
{
    QQuickWindow *w = makeToast();
    QVERIFY(w);
    auto *label = w->findChild<QQuickItem *>(QStringLiteral("label"));
    QVERIFY(label);
    show(w, QStringLiteral("RMRM"), QStringLiteral("error"));
    const qreal plainWidth = label->property("contentWidth").toReal();
    show(w, QStringLiteral("<b>RM</b>RM"), QStringLiteral("error"));
    QVERIFY(label->property("contentWidth").toReal() > plainWidth * 1.5);
}

// Every text lies whole inside its box, in one line where the band holds it (the box beside the
// back and quit controls of the header), else wrapped in the band's width with the box grown
// down: no last characters cut at the right, no line cut at the bottom.
void TestMyMessage::toastHoldsItsWholeText_data()
{
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("oneLine");
    const QString server = QStringLiteral("服务器处理失败：")
        + QString(QStringLiteral("会员卡余额不足，请先充值或改用其他支付方式；")).repeated(6);
    for (int width : {1024, 1920}) {
        const QByteArray at = QByteArray::number(width);
        QTest::newRow(("short " + at).constData()) << width << QStringLiteral("操作成功") << true;
        QTest::newRow(("save waits " + at).constData())
            << width << QStringLiteral("手牌0041的上次保存正在核对，核对完成后才能保存") << true;
        QTest::newRow(("changed elsewhere " + at).constData())
            << width << QStringLiteral("房间301的时长已被其他操作改变，请核对后再操作") << true;
        QTest::newRow(("unread " + at).constData())
            << width
            << QStringLiteral("房间加时（房间301）：无法核对操作结果（服务器无应答），请在服务器恢复后核对")
            << true;
        QTest::newRow(("a server's long message " + at).constData()) << width << server << false;
    }
}

void TestMyMessage::toastHoldsItsWholeText()
{
    QFETCH(int, areaWidth);
    QFETCH(QString, text);
    QFETCH(bool, oneLine);
    QQuickWindow *w = makeToast();
    QVERIFY(w);
    w->setProperty("areaWidth", areaWidth);
    show(w, text, QStringLiteral("info"));
    auto *box = w->findChild<QQuickItem *>(QStringLiteral("box"));
    auto *label = w->findChild<QQuickItem *>(QStringLiteral("label"));
    QVERIFY(box && label);
    QCOMPARE(label->property("text").toString(), text);
    const qreal contentWidth = label->property("contentWidth").toReal();
    const qreal contentHeight = label->property("contentHeight").toReal();
    const int lines = label->property("lineCount").toInt();
    const QString where = QStringLiteral("label at %1,%2 %3x%4 (implicit width %5, %6 lines) in a box %7x%8")
                              .arg(label->x())
                              .arg(label->y())
                              .arg(contentWidth)
                              .arg(contentHeight)
                              .arg(label->property("implicitWidth").toReal())
                              .arg(lines)
                              .arg(box->width())
                              .arg(box->height());
    QVERIFY2(!label->property("truncated").toBool(), qPrintable(where));
    QVERIFY2(label->x() + contentWidth <= box->width() - 15 + 0.5, qPrintable(where));
    QVERIFY2(label->y() >= 0 && label->y() + contentHeight <= box->height() + 0.5, qPrintable(where));
    QCOMPARE(lines == 1, oneLine);
    if (oneLine)
        QVERIFY2(label->x() + label->property("implicitWidth").toReal() <= box->width() - 15 + 0.5,
                 qPrintable(where));
    // the back and the quit control at the band's ends stay free
    QVERIFY2(box->width() <= areaWidth - 2 * 60, qPrintable(where));
    QCOMPARE(w->size(), QSize(int(box->width()), int(box->height())));
}

// A message the program tells by itself (a check's verdict) goes out at once, but never takes the
// place of the toast on screen: it waits until that one has gone and then has a full time of its
// own; cut short by a message told at once, it comes again after that one.
void TestMyMessage::queuedWaitsForTheToast_data()
{
    QTest::addColumn<bool>("ownFirst");   // the operator's message first, else the verdict
    QTest::newRow("behind the operator's message") << true;
    QTest::newRow("cut short by the operator's message") << false;
}

void TestMyMessage::queuedWaitsForTheToast()
{
    QFETCH(bool, ownFirst);
    const QString own = QStringLiteral("房间加时（房间302）：结果未知，正在核对…");
    const QString verdict = QStringLiteral("房间301的时长已被其他操作改变，请核对后再操作");
    MyMessage *m = MyMessage::getInstance();
    QSignalSpy spy(m, &MyMessage::showMessageSignal);
    QQuickWindow *w = makeToast(400, 900, 60);
    QVERIFY(w);
    QList<bool> later;
    const QMetaObject::Connection rootWindow =
        connect(m, &MyMessage::showMessageSignal, w, [w, m, &later](const QString &msg, const QString &type) {
            later << m->toldLater();
            show(w, msg, type);
        });
    const auto shownText = [w] { return w->property("text").toString(); };
    QElapsedTimer clock;
    clock.start();
    if (ownFirst) {
        m->showMessage(own, MyMessage::Info);
        m->tellLater(verdict, MyMessage::Info);
        QCOMPARE(spy.size(), 2);   // told at once
        QCOMPARE(later, (QList<bool>{false, true}));
        QCOMPARE(shownText(), own);
        QTest::qWait(200);
        QCOMPARE(shownText(), own);
        QTRY_COMPARE_WITH_TIMEOUT(shownText(), verdict, 5000);
        QVERIFY2(clock.elapsed() >= 400 + 60 - 40, qPrintable(QString::number(clock.elapsed())));
    } else {
        m->tellLater(verdict, MyMessage::Info);
        QCOMPARE(shownText(), verdict);
        m->showMessage(own, MyMessage::Error);
        QCOMPARE(shownText(), own);
        QTRY_COMPARE_WITH_TIMEOUT(shownText(), verdict, 5000);
        QVERIFY2(clock.elapsed() >= 900 + 60 - 40, qPrintable(QString::number(clock.elapsed())));
    }
    QCOMPARE(w->property("type").toString(), QStringLiteral("info"));
    // then its own full time, and nothing after it
    const qint64 shown = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(!w->property("show").toBool(), 5000);
    QVERIFY2(clock.elapsed() - shown >= 400 - 40, qPrintable(QString::number(clock.elapsed() - shown)));
    QTest::qWait(200);
    QVERIFY(!w->property("show").toBool());
    QCOMPARE(spy.size(), 2);
    disconnect(rootWindow);
}

void TestMyMessage::busyIndicatorDots()
{
    QQuickWindow window;
    window.resize(100, 100);
    QQmlComponent c(&m_engine, QUrl::fromLocalFile(kComponents + QStringLiteral("BusyIndicator.qml")));
    std::unique_ptr<QQuickItem> busy(qobject_cast<QQuickItem *>(c.create()));
    QVERIFY2(busy, qPrintable(c.errorString()));
    busy->setParentItem(window.contentItem());
    window.show();

    auto *content = busy->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    QCOMPARE(content->implicitWidth(), 64.0);
    QCOMPARE(content->implicitHeight(), 64.0);
    auto *rotor = busy->findChild<QQuickItem *>(QStringLiteral("rotor"));
    QVERIFY(rotor);
    QCOMPARE(rotor->size(), QSizeF(64, 64));

    QList<QQuickItem *> dots;
    for (QQuickItem *child : rotor->childItems()) {
        if (child->width() == 10)
            dots << child;
    }
    QCOMPARE(dots.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        const QPointF centre(dots[i]->x() + 5, dots[i]->y() + 5);
        QVERIFY2(qAbs(centre.x() - (32 + 27 * std::sin(a))) < 1e-6, qPrintable(QString::number(i)));
        QVERIFY2(qAbs(centre.y() - (32 - 27 * std::cos(a))) < 1e-6, qPrintable(QString::number(i)));
        QCOMPARE(dots[i]->property("radius").toDouble(), 5.0);
        QCOMPARE(dots[i]->property("color").value<QColor>(), QColor("#21be2b"));
    }

    // One turn every 1.25 s while running; the dots fade out when it stops.
    auto *spin = busy->findChild<QObject *>(QStringLiteral("spin"));
    QVERIFY(spin);
    QCOMPARE(spin->property("duration").toInt(), 1250);
    QCOMPARE(spin->property("loops").toInt(), -1);
    QCOMPARE(spin->property("from").toDouble(), 0.0);
    QCOMPARE(spin->property("to").toDouble(), 360.0);
    QCOMPARE(rotor->opacity(), 1.0);
    QTRY_VERIFY(spin->property("running").toBool());
    busy->setProperty("running", false);
    QTRY_COMPARE(rotor->opacity(), 0.0);
    QVERIFY(!spin->property("running").toBool());
}

QTEST_MAIN(TestMyMessage)
#include "tst_mymessage.moc"
