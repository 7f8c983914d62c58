#pragma once

// The fake cloud server behind a QML test's "testKit" context property: a test file routes the
// replies of a case and reads back what the screen sent. A screen's kit derives from it and adds
// its own set-up invokables.

#include "FakeCloudServer.h"

#include <QObject>
#include <QString>

namespace orvtest {

class QmlServerKit : public QObject
{
    Q_OBJECT

public:
    explicit QmlServerKit(QObject *parent = nullptr);
    bool started() const { return m_started; }

    // The reply (JSON text) to `method` on `callPath` ("/baa01/...").
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body);
    // The same reply, held back `ms` milliseconds.
    Q_INVOKABLE void routeDelayed(const QString &method, const QString &callPath, const QString &body,
                                  int ms);
    // The "data" of the last request to `callPath`, as compact JSON text.
    Q_INVOKABLE QString lastData(const QString &callPath) const;
    Q_INVOKABLE int count(const QString &callPath) const;
    Q_INVOKABLE QString operCode() const;

protected:
    FakeCloudServer m_server;

private:
    bool m_started = false;
};

}   // namespace orvtest
