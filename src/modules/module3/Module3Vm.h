#pragma once

#include "app/BaseObject.h"
#include "dto/staff/ServiceItemRecords.h"
#include "dto/staff/StaffRecords.h"

#include <QList>
#include <QMetaType>
#include <QString>

// The service-clock screen's entry: loads the technician of the logged-in staff number, refuses
// those who may not use the clock, and tells the screen which page to show. It owns deep copies
// of what the pages read, so the pages never hold a pointer into a released result.
class Module3Vm : public BaseObject
{
    Q_OBJECT
    Q_PROPERTY(int operStatus READ operStatus WRITE setOperStatus NOTIFY operStatusChanged FINAL)
    Q_PROPERTY(StaffDetailDto *pStaffDetail READ pStaffDetail WRITE setPStaffDetail NOTIFY pStaffDetailChanged FINAL)
    Q_PROPERTY(QList<ServerItemDto *> pServerList READ pServerList WRITE setPServerList NOTIFY pServerListChanged FINAL)
    Q_PROPERTY(QList<OnServerItemDto *> pOnServerList READ pOnServerList WRITE setPOnServerList
                   NOTIFY pOnServerListChanged FINAL)

public:
    Q_INVOKABLE explicit Module3Vm(QObject *parent = nullptr);
    ~Module3Vm() override;

    // The list types travel through QML unchanged, from this view model to the pages' init().
    static void registerListTypes();

    Q_INVOKABLE void init(const QString &staffNo);

    int operStatus() const { return m_operStatus; }
    void setOperStatus(int status);
    StaffDetailDto *pStaffDetail() const { return m_staffDetail; }
    void setPStaffDetail(StaffDetailDto *staff);
    QList<ServerItemDto *> pServerList() const { return m_serverList; }
    void setPServerList(const QList<ServerItemDto *> &list);
    QList<OnServerItemDto *> pOnServerList() const { return m_onServerList; }
    void setPOnServerList(const QList<OnServerItemDto *> &list);

    // The accepted work states: waiting ("1", "4") and serving ("5" to "7").
    static bool isWaiting(const QString &workStatus);
    static bool isServing(const QString &workStatus);

signals:
    void operStatusChanged();
    void pStaffDetailChanged();
    void pServerListChanged();
    void pOnServerListChanged();
    void setLoaderSignal();
    void onCloseSignal();

private:
    // The refusal message for this reply, "" when the technician may use the clock.
    static QString refusal(const StaffDetailInfoDto *info, const QString &staffNo);

    int m_operStatus = 0;
    StaffDetailDto *m_staffDetail = nullptr;
    QList<ServerItemDto *> m_serverList;
    QList<OnServerItemDto *> m_onServerList;
};
