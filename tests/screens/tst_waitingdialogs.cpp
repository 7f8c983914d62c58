// A dialog that waits, opened by a touch on a room tile, a queue row or a clock page, answers its
// own touches: tapped as a person does (mouse press and release on the program's window), its
// cancel or close control ends it. A dialog opened from inside the touch's own handler keeps the
// press with the control that opened it, and then no touch on the dialog does anything.
#include "ItemWalk.h"
#include "ScreenFixture.h"

#include "common/MyMessage.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// The control that ends a dialog without an answer, by the names the dialogs give it.
QQuickItem *closeControl(QQuickItem *dialog)
{
    static const QStringList names{"noButton", "cancelButton", "closeIcon", "closeControl", "laterButton"};
    for (QQuickItem *item : orvtest::shownItems(dialog)) {
        if (names.contains(item->objectName()))
            return item;
    }
    return nullptr;
}

// The first shown item under `root` whose text is `text` and whose type is `type` (QML type name).
QQuickItem *shownWithText(QQuickItem *root, const char *type, const QString &text)
{
    for (QQuickItem *item : orvtest::shownItems(root)) {
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type))
            && item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

QQuickItem *shownNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : orvtest::shownItems(root)) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

} // namespace

class TestWaitingDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void busyDialogAndToast();
    void vacantRoomTile();
    void roomInUseTile();
    void bathQueueRow();
    void v5QueueRow();
    void clockPageCardField_data();
    void clockPageCardField();

private:
    // `target` tapped; the dialog it opens is tapped on its close control and must end.
    void tapAndClose(const std::function<QQuickItem *()> &target, const QString &place);
    QQuickItem *roomTile(int row);

    orvtest::ScreenFixture m_fx;
};

void TestWaitingDialogs::initTestCase()
{
    QVERIFY2(m_fx.start({}, {1280, 800}), qPrintable(m_fx.error()));
}

void TestWaitingDialogs::cleanup()
{
    m_fx.program->backToMenu();
}

void TestWaitingDialogs::tapAndClose(const std::function<QQuickItem *()> &target, const QString &place)
{
    QQuickItem *item = nullptr;
    QVERIFY2(waitFor(place + QStringLiteral(" on screen"), [&] { return (item = target()) != nullptr; }, 30000),
             lastWait());
    QTest::qWait(300);   // a touch right after the first load is not what this is about
    QString dialogName;
    bool ended = false;
    int copies = 0;
    const bool opened = orvtest::whileDialogOpen(m_fx.program->window(), [&] { orvtest::tap(item); },
                                                 [&](QQuickItem *dialog) {
                                                     dialogName = orvtest::describe(dialog);
                                                     QQuickItem *close = closeControl(dialog);
                                                     if (!close)
                                                         return;
                                                     QPointer<QQuickItem> shown(dialog);
                                                     // a touch that still goes to the control under the
                                                     // dialog opens a copy of it: each copy is counted and
                                                     // ended, so that the test ends
                                                     QQuickWindow *window = m_fx.program->window();
                                                     QList<QQuickItem *> known = orvtest::openPopups(window);
                                                     QTimer guard;
                                                     guard.setInterval(50);
                                                     connect(&guard, &QTimer::timeout, [&] {
                                                         for (QQuickItem *popup : orvtest::openPopups(window)) {
                                                             if (!known.contains(popup)) {
                                                                 known.append(popup);
                                                                 ++copies;
                                                                 orvtest::hideDialog(popup);
                                                             }
                                                         }
                                                     });
                                                     guard.start();
                                                     orvtest::tap(close);
                                                     ended = waitFor(QStringLiteral("the dialog to end on its own control"),
                                                                     [&] { return !orvtest::dialogShown(shown); }, 5000);
                                                     guard.stop();
                                                 });
    QVERIFY2(opened, qPrintable(QStringLiteral("no dialog opened from %1").arg(place)));
    QVERIFY2(copies == 0, qPrintable(QStringLiteral("the tap on the dialog opened from %1 (%2) opened %3 more")
                                         .arg(place, dialogName)
                                         .arg(copies)));
    QVERIFY2(ended, qPrintable(QStringLiteral("the dialog opened from %1 (%2) did not answer the tap on its close control")
                                   .arg(place, dialogName)));
}

QQuickItem *TestWaitingDialogs::roomTile(int row)
{
    QQuickItem *screen = m_fx.program->currentScreen();
    auto *grid = screen ? screen->findChild<QQuickItem *>(QStringLiteral("roomGrid")) : nullptr;
    QQuickItem *tile = nullptr;
    if (grid)
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
    return tile;
}

// The program's busy dialog (with its own dots) and toast are made on first use, and come up then.
void TestWaitingDialogs::busyDialogAndToast()
{
    QQuickWindow *window = m_fx.program->window();
    auto *busy = window->findChild<QObject *>(QStringLiteral("busyLoader"));
    auto *toast = window->findChild<QObject *>(QStringLiteral("messageLoader"));
    QVERIFY(busy && toast);
    QVERIFY(!busy->property("item").value<QObject *>());
    QVERIFY(!toast->property("item").value<QObject *>());

    emit MyMessage::getInstance()->openBusyDlgSignal();
    auto *dialog = busy->property("item").value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    QVERIFY(content && content->findChild<QQuickItem *>(QStringLiteral("rotor")));
    emit MyMessage::getInstance()->closeBusyDlgSignal();
    QTRY_VERIFY(!dialog->property("visible").toBool());

    MyMessage::getInstance()->showError(QStringLiteral("网络异常"));
    auto *message = toast->property("item").value<QWindow *>();
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->property("text").toString(), QStringLiteral("网络异常"));
}

void TestWaitingDialogs::vacantRoomTile()
{
    QVERIFY2(m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001")), qPrintable(m_fx.error()));
    tapAndClose([this] { return roomTile(2); }, QStringLiteral("room 103's tile"));
}

void TestWaitingDialogs::roomInUseTile()
{
    QVERIFY2(m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001")), qPrintable(m_fx.error()));
    tapAndClose([this] { return roomTile(0); }, QStringLiteral("room 101's tile"));
}

// A waiting card's 删: the confirmation.
void TestWaitingDialogs::bathQueueRow()
{
    QQuickItem *screen = m_fx.open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
    QVERIFY2(screen, qPrintable(m_fx.error()));
    tapAndClose([screen] { return shownWithText(screen, "TextButton", QStringLiteral("删")); },
                QStringLiteral("a bath queue row's 删"));
}

void TestWaitingDialogs::v5QueueRow()
{
    QQuickItem *screen = m_fx.open(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"));
    QVERIFY2(screen, qPrintable(m_fx.error()));
    tapAndClose([screen] { return shownWithText(screen, "TextButton", QStringLiteral("删")); },
                QStringLiteral("a RuvaZ5 queue row's 删"));
}

// A technician's clock page: the hand-card field asks for the card (a waiting technician's
// start-clock page) or the new card (a serving technician's running-clock page).
void TestWaitingDialogs::clockPageCardField_data()
{
    QTest::addColumn<QString>("staffNo");
    QTest::addColumn<QString>("what");
    QTest::newRow("start") << QStringLiteral("806") << QStringLiteral("the start-clock page's card field");
    QTest::newRow("running") << QStringLiteral("801") << QStringLiteral("the running-clock page's card field");
}

void TestWaitingDialogs::clockPageCardField()
{
    QFETCH(QString, staffNo);
    QFETCH(QString, what);
    QQuickItem *screen = m_fx.open(QStringLiteral("STAFF_QTZ_CTRL"), staffNo);
    QVERIFY2(screen, qPrintable(m_fx.error()));
    tapAndClose(
        [this] {
            QQuickItem *field = shownNamed(m_fx.program->currentScreen(), QStringLiteral("cardField"));
            return field ? shownNamed(field, QStringLiteral("fieldText")) : nullptr;
        },
        what);
}

QTEST_MAIN(TestWaitingDialogs)
#include "tst_waitingdialogs.moc"
