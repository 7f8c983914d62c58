#pragma once

// The room board's page on a window of its own, offscreen, with what the program registers for
// it: the singletons, the dialogs and the board's types. The page sits under a root item named
// `root`, as in the program's window, so its dialogs and delayed touches find their parent.
// The terminal must already be set up (configuration, login) as the board expects.

#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "dialogs/DialogsRegister.h"
#include "modules/module1/Module1Register.h"
#include "modules/module1/Module1Vm.h"
#include "net/GlobalConfig.h"

#include "InputProbe.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

namespace boardfx {

// What the program registers for the board's page: the singletons, the dialogs, the board's
// types. Once per process (the singletons serve one engine).
inline void registerBoardTypes()
{
    static const bool registered = [] {
        qmlRegisterSingletonInstance("MyMessage", 1, 0, "MyMessage", MyMessage::getInstance());
        qmlRegisterSingletonInstance("MainClass", 1, 0, "MainClass", MainClass::getInstance());
        qmlRegisterSingletonInstance("GlobalConfig", 1, 0, "GlobalConfig", GlobalConfig::getInstance());
        qmlRegisterSingletonInstance("DlgManager", 1, 0, "DlgManager", DlgManager::getInstance());
        qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
        DialogsRegister::getInstance()->init();
        Module1Register().init();
        orvtest::registerInputProbe();
        return true;
    }();
    Q_UNUSED(registered)
}

class BoardHost
{
public:
    // Opens the board; page() is null on failure
    // (error() says why).
    BoardHost()
    {
        registerBoardTypes();
        m_view.engine()->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QQmlComponent root(m_view.engine());
        root.setData(R"(
import QtQuick 2.15
Item {
    id: root
    width: 1280; height: 760
    function open() {
        return Qt.createComponent("qrc:/qml/Module1/Module1.qml").createObject(root, { width: width, height: height });
    }
}
)",
                     QUrl(QStringLiteral("qrc:/test/BoardRoot.qml")));
        if (!root.isReady()) {
            m_error = root.errorString();
            return;
        }
        m_view.setContent(QUrl(), &root, root.create());
        m_view.resize(1280, 760);
        m_view.show();
        if (!QTest::qWaitForWindowExposed(&m_view)) {
            m_error = QStringLiteral("the window was not shown");
            return;
        }
        QVariant page;
        QMetaObject::invokeMethod(m_view.rootObject(), "open", Q_RETURN_ARG(QVariant, page));
        m_page = qobject_cast<QQuickItem *>(page.value<QObject *>());
        m_vm = m_page ? qobject_cast<Module1Vm *>(m_page->property("vm").value<QObject *>()) : nullptr;
        if (!m_vm)
            m_error = QStringLiteral("the board's page did not open");
    }

    QQuickView &view() { return m_view; }
    QQuickItem *page() const { return m_vm ? m_page : nullptr; }
    Module1Vm *vm() const { return m_vm; }
    QString error() const { return m_error; }

    // The tile of a room of the flat board, scrolled into view; null when it is not loaded.
    QQuickItem *tileOf(const QString &roomNo) const
    {
        auto *grid = m_page->findChild<QQuickItem *>(QStringLiteral("roomGrid"));
        const int row = rowOf(roomNo);
        if (!grid || row < 0)
            return nullptr;
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        return tile;
    }

    int rowOf(const QString &roomNo) const
    {
        const QList<RoomDto *> rooms = m_vm->pRoomModel()->getAll();
        for (int i = 0; i < rooms.size(); ++i) {
            if (rooms.at(i)->code() == roomNo)
                return i;
        }
        return -1;
    }

private:
    QQuickView m_view;
    QQuickItem *m_page = nullptr;
    Module1Vm *m_vm = nullptr;
    QString m_error;
};

} // namespace boardfx
