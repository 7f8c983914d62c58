#pragma once

// A function screen loaded from the program's resources the way the program holds it: under an
// item whose id is `root`, as main.qml names its window. Header only.
//
//   QQmlEngine engine;  orvtest::prepareAppEngine(&engine);
//   orvtest::ScreenHost host(&engine, "qrc:/qml/Module7/Module7.qml");
//   QVERIFY2(host.page(), qPrintable(host.error()));
//   auto *vm = host.page()->property("vm").value<Module7Vm *>();
//   orvtest::ErrorToasts errors;            // the error toasts shown from now on: errors.shown

#include "common/MyMessage.h"

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace orvtest {

class ScreenHost
{
public:
    ScreenHost(QQmlEngine *engine, const QString &url)
    {
        QQmlComponent component(engine);
        component.setData(QStringLiteral("import QtQuick 2.15\nItem { id: root; width: 1280; height: 800;"
                                         " Loader { objectName: \"screen\"; anchors.fill: parent; source: \"%1\" } }\n")
                              .arg(url)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/ScreenHost.qml")));
        m_root.reset(component.create());
        m_error = component.errorString();
        if (QObject *loader = m_root ? m_root->findChild<QObject *>(QStringLiteral("screen")) : nullptr)
            m_page = loader->property("item").value<QObject *>();
    }

    // The screen's root item; null when it did not load (error() says why).
    QObject *page() const { return m_page; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<QObject> m_root;
    QObject *m_page = nullptr;
    QString m_error;
};

// The error toasts MyMessage shows while it lives.
class ErrorToasts : public QObject
{
public:
    ErrorToasts()
    {
        connect(MyMessage::getInstance(), &MyMessage::showMessageSignal, this,
                [this](const QString &text, const QString &type) {
                    if (type == QLatin1String("error"))
                        shown << text;
                });
    }
    QStringList shown;
};

}   // namespace orvtest
