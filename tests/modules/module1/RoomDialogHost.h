#pragma once

// The room board's page on screen (offscreen) with its real dialogs, for tests against the local
// venue: a tile touched opens the dialog without its blocking wait, so the test can touch it;
// the dialog's own questions (confirmations, the number keypad) go to a DialogScript.
//
//   boardfx::RoomDialogHost host;
//   QVERIFY(host.open(&script));                       // after the terminal's login
//   QPointer<QObject> dialog;
//   QQuickItem *page = host.openPage("103", "MASS_ROOM", "OpenMassPage", dialog);   // its first load run
//   host.tap(dialog, "plan_1", "planGrid");                 // a delegate of a grid, laid out first
//   host.tap(dialog, "confirmButton");

#include "BoardHost.h"
#include "DialogScript.h"
#include "ItemFind.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"
#include "modules/module1/MenuModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>

#include <memory>

namespace boardfx {

// The venue started and operator 0001 logged in for the board through `terminal`, with the function's
// push stream open, as the program is once the board is chosen; `printer` settings go to the receipt
// file first (the printer reads them once). False with the reason in `why`.
inline bool loginForBoard(orvtest::LocalVenue &venue, std::unique_ptr<orvtest::VenueTerminal> &terminal,
                          QString *why, const QMap<QString, QString> &printer = {})
{
    if (!venue.start()) {
        *why = QString::fromUtf8(orvtest::lastWait());
        return false;
    }
    orvtest::setWaitDiagnosis([&venue] { return venue.summary(); });
    terminal = std::make_unique<orvtest::VenueTerminal>(venue);
    if (!printer.isEmpty() && !terminal->printToFile(printer)) {
        *why = QStringLiteral("receipts to a file: ") + terminal->failure();
        return false;
    }
    if (!terminal->connect() || !terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL"))) {
        *why = terminal->failure();
        return false;
    }
    MainClass::getInstance()->initMqtt();
    if (!orvtest::waitFor(QStringLiteral("the venue's push stream"),
                          [&venue] { return venue.state().value(QStringLiteral("openStreams")).toInt() > 0; })) {
        *why = QString::fromUtf8(orvtest::lastWait());
        return false;
    }
    return true;
}

inline QString roleText(const QAbstractItemModel *model, int row, const QByteArray &role)
{
    return model->data(model->index(row, 0), model->roleNames().key(role)).toString();
}

inline int rowOf(const QAbstractItemModel *model, const QString &roomNo)
{
    for (int i = 0; i < model->rowCount(); ++i) {
        if (roleText(model, i, "roomNo") == roomNo)
            return i;
    }
    return -1;
}

inline QStringList codes(const QAbstractItemModel *menu)
{
    QStringList out;
    for (int i = 0; i < menu->rowCount(); ++i)
        out << roleText(menu, i, "code");
    return out;
}

using orvtest::findItem;

// The venue's record of a room ("/__venue/state/rooms").
inline QJsonObject venueRoom(const orvtest::LocalVenue &venue, const QString &code)
{
    for (const QJsonValue &v :
         venue.state(QStringLiteral("rooms")).value(QStringLiteral("rooms")).toArray()) {
        if (v.toObject().value(QStringLiteral("code")).toString() == code)
            return v.toObject();
    }
    return {};
}

class RoomDialogHost
{
public:
    // The board's page under `root`; its dialogs ask `script`. False when the page did not load.
    bool open(orvtest::DialogScript *script)
    {
        registerBoardTypes();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QQmlComponent root(m_view->engine());
        root.setData(kRootQml, QUrl(QStringLiteral("qrc:/test/DialogsRoot.qml")));
        if (!root.isReady()) {
            qWarning("%s", qPrintable(root.errorString()));
            return false;
        }
        m_view->setContent(QUrl(), &root, root.create());
        m_view->resize(1280, 760);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return false;
        QQmlEngine::setObjectOwnership(script, QQmlEngine::CppOwnership);
        m_view->rootObject()->setProperty("script", QVariant::fromValue<QObject *>(script));
        QVariant page;
        QMetaObject::invokeMethod(m_view->rootObject(), "open", Q_RETURN_ARG(QVariant, page));
        m_page = qobject_cast<QQuickItem *>(page.value<QObject *>());
        m_vm = m_page ? qobject_cast<Module1Vm *>(m_page->property("vm").value<QObject *>()) : nullptr;
        return m_vm != nullptr;
    }

    void close() { m_view.reset(); }

    QQuickView *view() const { return m_view.get(); }
    QQuickItem *page() const { return m_page; }
    Module1Vm *vm() const { return m_vm; }

    // The tile's colour on the board as shown now.
    QString tileColor(const QString &roomNo) const
    {
        return roleText(m_vm->pRoomModel(), rowOf(m_vm->pRoomModel(), roomNo), "backColor");
    }

    void click(QQuickItem *item)
    {
        if (!item) {
            QFAIL("nothing to touch");
            return;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Touches the room's tile and waits for its dialog's menu; null when it did not come.
    QObject *openDialogOf(const QString &roomNo)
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
        if (!orvtest::waitFor("the room's dialog and its actions", [&] {
                dialog = m_view->rootObject()->property("dialog").value<QObject *>();
                return dialog && menuOf(dialog) && menuOf(dialog)->rowCount() > 0;
            }))
            return nullptr;
        return dialog;
    }

    QAbstractItemModel *menuOf(QObject *dialog) const
    {
        QObject *vm = dialog->property("roomVm").value<QObject *>();
        return vm ? vm->property("pMenuModel").value<MenuModel *>() : nullptr;
    }

    // A button of the menu, placed: the grid lays its buttons out on the next frame.
    QQuickItem *button(QObject *dialog, const QString &code) const
    {
        if (QQuickItem *grid = find(dialog, QStringLiteral("menuGrid")))
            QMetaObject::invokeMethod(grid, "forceLayout");
        return find(dialog, QStringLiteral("menu_") + code);
    }

    QQuickItem *find(QObject *dialog, const QString &name) const
    {
        return findItem(dialog->property("contentItem").value<QQuickItem *>(), name);
    }

    // The page the dialog loaded, once it is named `name` and its first load has run (a page
    // with a `ready` property sets it then); null when it did not come.
    QQuickItem *pageOf(QObject *dialog, const QString &name)
    {
        QQuickItem *page = nullptr;
        if (!orvtest::waitFor(QStringLiteral("the page ") + name, [&] {
                page = dialog->property("page").value<QQuickItem *>();
                if (!page || page->objectName() != name)
                    return false;
                const QVariant ready = page->property("ready");
                return !ready.isValid() || ready.toBool();
            }))
            return nullptr;
        return page;
    }

    // The room's dialog with the page of the action `code` loaded and its first load run; null
    // when either did not come.
    QQuickItem *openPage(const QString &roomNo, const QString &code, const QString &pageName,
                         QPointer<QObject> &dialog)
    {
        dialog = openDialogOf(roomNo);
        if (!dialog)
            return nullptr;
        QQuickItem *action = button(dialog, code);
        if (!action)
            return nullptr;
        click(action);
        return pageOf(dialog, pageName);
    }

    // Touches the item `name` of the dialog, inside the grid `grid` (laid out first) when given.
    void tap(QObject *dialog, const QString &name, const QString &grid = QString())
    {
        QQuickItem *within = grid.isEmpty() ? nullptr : find(dialog, grid);
        if (within)
            QMetaObject::invokeMethod(within, "forceLayout");
        click(within ? findItem(within, name) : find(dialog, name));
    }

private:
    // The board under a root item named `root`; the board's dialogs are made and shown here
    // without their blocking wait, and their own questions go to the script.
    static constexpr const char *kRootQml = R"(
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

    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_page = nullptr;
    Module1Vm *m_vm = nullptr;
};

}   // namespace boardfx
