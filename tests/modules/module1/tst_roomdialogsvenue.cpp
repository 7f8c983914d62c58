// The room dialogs end to end against the local venue: the board's page on screen (offscreen),
// a tile touched, the real dialog opened with the venue's detail and the operator's rights, its
// buttons touched, the venue's answer (a supervisor's included) and the push back on the board.
#include "BoardHost.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "dialogs/DialogsRegister.h"
#include "modules/module1/MenuModel.h"
#include "modules/module1/Module1Register.h"
#include "modules/module1/Module1Vm.h"
#include "net/GlobalConfig.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// The board under a root item named `root`; the board's dialogs are made and shown here without
// their blocking wait, so the test can touch them, and their own questions go to the script.
const char *kRootQml = R"(
import QtQuick 2.15
import "qrc:/qml/DlgManager.js" as Dlg
Item {
    id: root
    width: 1280; height: 760
    property var board: null
    property var dialog: null
    property var script: null
    function open() {
        board = Qt.createComponent("qrc:/qml/Module1/Module1.qml").createObject(root, { width: width, height: height });
        board.showDialog = function (name, properties) {
            var c = Qt.createComponent("qrc:/qml/" + Dlg.dlgMap[name]);
            dialog = c.createObject(root, properties);
            dialog.showDialog = function (n, p) { return script.showDialog(n, p); };
            dialog.visible = true;
            return undefined;
        };
        return board;
    }
}
)";

const QStringList kMassageActions{"ADD_CARD",  "MASS_CHG_ROOM", "MASS_CHG_REST", "CANCEL_ROOM",
                                  "OUT_ROOM",  "UNION_ROOM",    "UNPACK_ROOM"};

QString roleText(const QAbstractItemModel *model, int row, const QByteArray &role)
{
    return model->data(model->index(row, 0), model->roleNames().key(role)).toString();
}

int rowOf(const QAbstractItemModel *model, const QString &roomNo)
{
    for (int i = 0; i < model->rowCount(); ++i) {
        if (roleText(model, i, "roomNo") == roomNo)
            return i;
    }
    return -1;
}

QStringList codes(const QAbstractItemModel *menu)
{
    QStringList out;
    for (int i = 0; i < menu->rowCount(); ++i)
        out << roleText(menu, i, "code");
    return out;
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QJsonObject venueRoom(const orvtest::LocalVenue &venue, const QString &code)
{
    for (const QJsonValue &v : venue.state(QStringLiteral("rooms")).value(QStringLiteral("rooms")).toArray()) {
        if (v.toObject().value(QStringLiteral("code")).toString() == code)
            return v.toObject();
    }
    return {};
}

} // namespace

class TestRoomDialogsVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void vacantRoomToCleaning();
    void cancelRoomWithSupervisor();
    void leaveGroup();
    void operatorWithFewRights();

private:
    void click(QQuickItem *item);
    // Touches the room's tile and waits for its dialog's menu; null when it did not come.
    QObject *openDialogOf(const QString &roomNo);
    QAbstractItemModel *menuOf(QObject *dialog) const;
    QQuickItem *button(QObject *dialog, const QString &code) const;
    int detailCalls() const { return m_venue.requestsTo(QStringLiteral("/bba01/getRoomDetail")).size(); }
    bool login(const QString &staffNo);

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_page = nullptr;
    Module1Vm *m_vm = nullptr;
    orvtest::DialogScript m_script;
};

void TestRoomDialogsVenue::initTestCase()
{
    QVERIFY2(m_venue.start(), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    QVERIFY(login(QStringLiteral("0001")));

    MainClass *main = MainClass::getInstance();
    main->initMqtt();
    QVERIFY(waitFor("the venue's push stream", [this] {
        return m_venue.state().value(QStringLiteral("openStreams")).toInt() > 0;
    }));

    boardfx::registerBoardTypes();

    m_view = std::make_unique<QQuickView>();
    m_view->engine()->rootContext()->setContextProperty(
        QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QQmlComponent root(m_view->engine());
    root.setData(kRootQml, QUrl(QStringLiteral("qrc:/test/DialogsRoot.qml")));
    QVERIFY2(root.isReady(), qPrintable(root.errorString()));
    m_view->setContent(QUrl(), &root, root.create());
    m_view->resize(1280, 760);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QQmlEngine::setObjectOwnership(&m_script, QQmlEngine::CppOwnership);
    m_view->rootObject()->setProperty("script", QVariant::fromValue<QObject *>(&m_script));
    QVariant page;
    QMetaObject::invokeMethod(m_view->rootObject(), "open", Q_RETURN_ARG(QVariant, page));
    m_page = qobject_cast<QQuickItem *>(page.value<QObject *>());
    QVERIFY(m_page);
    m_vm = qobject_cast<Module1Vm *>(m_page->property("vm").value<QObject *>());
    QVERIFY(m_vm);
    m_script.answerAuthorisations();
    QVERIFY(waitFor("the board's rooms", [&] { return rowOf(m_vm->pRoomModel(), "324") >= 0; }));
}

void TestRoomDialogsVenue::cleanupTestCase()
{
    m_view.reset();
    MainClass::getInstance()->cleanup();
}

void TestRoomDialogsVenue::init()
{
    QVERIFY(login(QStringLiteral("0001")));
}

bool TestRoomDialogsVenue::login(const QString &staffNo)
{
    const bool ok = m_terminal->loginByCard(staffNo, QStringLiteral("ROOMINFO_CTRL"));
    if (!ok)
        qWarning("%s", qPrintable(m_terminal->failure()));
    return ok;
}

void TestRoomDialogsVenue::click(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QObject *TestRoomDialogsVenue::openDialogOf(const QString &roomNo)
{
    auto *grid = m_page->findChild<QQuickItem *>(QStringLiteral("roomGrid"));
    const int row = rowOf(m_vm->pRoomModel(), roomNo);
    if (!grid || row < 0)
        return nullptr;
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    QQuickItem *tile = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
    if (!tile)
        return nullptr;
    m_view->rootObject()->setProperty("dialog", QVariant());
    click(tile);
    QObject *dialog = nullptr;
    if (!waitFor("the room's dialog and its actions", [&] {
            dialog = m_view->rootObject()->property("dialog").value<QObject *>();
            return dialog && menuOf(dialog) && menuOf(dialog)->rowCount() > 0;
        }))
        return nullptr;
    return dialog;
}

QAbstractItemModel *TestRoomDialogsVenue::menuOf(QObject *dialog) const
{
    QObject *vm = dialog->property("roomVm").value<QObject *>();
    return vm ? vm->property("pMenuModel").value<MenuModel *>() : nullptr;
}

// A button of the menu, placed: the grid lays its buttons out on the next frame.
QQuickItem *TestRoomDialogsVenue::button(QObject *dialog, const QString &code) const
{
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    if (QQuickItem *grid = findItem(content, QStringLiteral("menuGrid")))
        QMetaObject::invokeMethod(grid, "forceLayout");
    return findItem(content, QStringLiteral("menu_") + code);
}

// A vacant room's dialog shows the venue's detail and the four actions; 转清扫房 confirmed makes it
// a room being cleaned at the venue, closes the dialog, and the push repaints the tile.
void TestRoomDialogsVenue::vacantRoomToCleaning()
{
    const int before = detailCalls();
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("103"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(detailCalls(), before + 1);
    QCOMPARE(codes(menuOf(dialog)), (QStringList{"MASS_ROOM", "REST_ROOM", "OCCUPY_ROOM", "CLEAN_ROOM"}));
    QObject *vm = dialog->property("roomVm").value<QObject *>();
    QCOMPARE(vm->property("roomNo").toString(), QStringLiteral("103"));
    QCOMPARE(vm->property("floorName").toString(), QStringLiteral("一楼"));
    QCOMPARE(vm->property("typeName").toString(), venueRoom(m_venue, "103").value(QStringLiteral("name")).toString());

    m_script.expectDialog(QStringLiteral("msgConfirmDlg"), true);
    click(button(dialog, QStringLiteral("CLEAN_ROOM")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QCOMPARE(m_script.dialogProperties().last().toMap().value("contentText").toString(),
             QStringLiteral("确定要将当前房间【103】转成清扫房?"));
    QCOMPARE(venueRoom(m_venue, "103").value(QStringLiteral("status")).toString(), QStringLiteral("10"));
    QVERIFY(waitFor("room 103 shown as being cleaned", [&] {
        return roleText(m_vm->pRoomModel(), rowOf(m_vm->pRoomModel(), "103"), "backColor") == "#409914";
    }));
    QCOMPARE(detailCalls(), before + 1);
}

// The venue asks for a supervisor; the scripted one authorises, the call is repeated on their
// behalf, the cards are released and the board shows the room vacant after the push.
void TestRoomDialogsVenue::cancelRoomWithSupervisor()
{
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("102"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), kMassageActions);
    QObject *vm = dialog->property("roomVm").value<QObject *>();
    QCOMPARE(vm->property("roomNo").toString(), QStringLiteral("102"));
    QCOMPARE(vm->property("staffNo").toString().isEmpty(), false);
    QVERIFY(!vm->property("usedHours").toString().isEmpty());

    const int cancels = m_venue.requestsTo(QStringLiteral("/bba01/cancelRoom")).size();
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    m_script.expectAuth({QStringLiteral("0001"), QStringLiteral("0001"), QStringLiteral("林经理")});
    click(button(dialog, QStringLiteral("CANCEL_ROOM")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    const QJsonArray calls = m_venue.requestsTo(QStringLiteral("/bba01/cancelRoom"));
    QCOMPARE(calls.size(), cancels + 2);
    QCOMPARE(calls.at(cancels).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("1021"));
    QCOMPARE(calls.at(cancels + 1).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    const QJsonObject room = venueRoom(m_venue, "102");
    QCOMPARE(room.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    QVERIFY(room.value(QStringLiteral("cardList")).toArray().isEmpty());
    QVERIFY(waitFor("room 102 shown vacant", [&] {
        return roleText(m_vm->pRoomModel(), rowOf(m_vm->pRoomModel(), "102"), "backColor") == "#08A0D3";
    }));
}

void TestRoomDialogsVenue::leaveGroup()
{
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("114"));
    QVERIFY2(dialog, lastWait());
    QVERIFY(codes(menuOf(dialog)).contains(QStringLiteral("LEAVE_TEAM")));
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    click(button(dialog, QStringLiteral("LEAVE_TEAM")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QCOMPARE(m_script.dialogProperties().last().toMap().value("contentText").toString(),
             QStringLiteral("确定要离开团体"));
    for (const char *code : {"113", "114", "317"})
        QCOMPARE(venueRoom(m_venue, QString::fromLatin1(code)).value(QStringLiteral("groupId")).toString(), QString());

    // the room's next dialog offers no group to leave
    dialog = openDialogOf(QStringLiteral("114"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), kMassageActions);
    QMetaObject::invokeMethod(dialog, "save");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
}

void TestRoomDialogsVenue::operatorWithFewRights()
{
    QVERIFY(login(QStringLiteral("0007")));
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("104"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), (QStringList{"MASS_ROOM", "REST_ROOM"}));
    click(findItem(dialog->property("contentItem").value<QQuickItem *>(), QStringLiteral("closeIcon")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));

    dialog = openDialogOf(QStringLiteral("301"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), (QStringList{"ADD_CARD", "ADD_TIME"}));
    QMetaObject::invokeMethod(dialog, "save");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
}

QTEST_MAIN(TestRoomDialogsVenue)

#include "tst_roomdialogsvenue.moc"
