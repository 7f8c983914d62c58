#pragma once

#include "app/pending/PendingOutcome.h"
#include "dto/staff/StaffRecords.h"
#include "serializer/OrvProperty.h"

#include <QObject>
#include <QString>

// The start page of a service without items: records the start time on the server. A start sent
// without an answer is checked on the technician's work state (`starting`); seen, done() closes
// the page.
class StartServerVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PENDING(starting, "serviceStart", "开始服务")

public:
    Q_INVOKABLE explicit StartServerVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(StaffWorkInfoDto *info);
    Q_INVOKABLE bool startServer();

private:
    QString m_staffId;
};
