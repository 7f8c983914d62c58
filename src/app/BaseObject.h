#pragma once

#include <QObject>
#include <QString>

// Base of the view models that take card swipes. A view model registers itself on the
// controller's staff-card or hand-card stack while it listens; only the newest listener of a
// stack is handed the numbers. The base hooks do nothing, so a view model that registers and
// keeps them swallows the swipes for the screens beneath it.
class BaseObject : public QObject
{
    Q_OBJECT

public:
    explicit BaseObject(QObject *parent = nullptr);

    // A staff-card number.
    virtual void readingExec(QString number);
    // A hand-card number.
    virtual void readingHandExec(QString number);
};
