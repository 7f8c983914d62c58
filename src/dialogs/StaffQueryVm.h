#pragma once

#include <QObject>
#include <QString>

// Finds a staff member by the exact staff number in the server's staff list.
class StaffQueryVm : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit StaffQueryVm(QObject *parent = nullptr);

    Q_INVOKABLE void queryApi(const QString &staffNo);

signals:
    void successSignal(QString staffId, QString staffNo, QString staffName);
    void errorSignal();
};
