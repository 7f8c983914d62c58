#pragma once

#include "dto/staff/StaffRecords.h"

#include <QObject>
#include <QString>

// The no-item service screen's entry: loads the technician's work state and tells the screen
// which page to show (1 start, 2 end).
class Module6Vm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int operStatus READ operStatus WRITE setOperStatus NOTIFY operStatusChanged FINAL)
    Q_PROPERTY(StaffWorkInfoDto *pStaffWorkInfo READ pStaffWorkInfo WRITE setPStaffWorkInfo
                   NOTIFY pStaffWorkInfoChanged FINAL)

public:
    Q_INVOKABLE explicit Module6Vm(QObject *parent = nullptr);
    ~Module6Vm() override;

    Q_INVOKABLE void init(const QString &staffNo, const QString &staffId);

    int operStatus() const { return m_operStatus; }
    void setOperStatus(int status);
    StaffWorkInfoDto *pStaffWorkInfo() const { return m_workInfo; }
    void setPStaffWorkInfo(StaffWorkInfoDto *info);

signals:
    void operStatusChanged();
    void pStaffWorkInfoChanged();
    void setLoaderSignal();
    void onCloseSignal();

private:
    int m_operStatus = 0;
    StaffWorkInfoDto *m_workInfo = nullptr;
};
