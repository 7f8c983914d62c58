#pragma once

#include "modules/module3/Module3Vm.h"
#include "modules/module3/ServerModels.h"
#include "printing/PrintRecords.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <functional>

class ApiRes;

// The running-clock page: the running lines, minutes left or over, and the operations on the
// running service, each under the operator's right. Every successful change reloads the
// technician; the stop prints the work voucher.
class DownServerVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(ServerItemModel, pServerModel)
    ORV_MODEL(ServerTypeModel, pTypeModel)
    ORV_MODEL(OnServerItemModel, pOnServerModel)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(int, surplus, setSurplus)
    ORV_PROPERTY_INIT(int, itemColumns, setItemColumns, 8)
    ORV_PROPERTY(bool, isSelectedItem, setIsSelectedItem)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PROPERTY(bool, isAddEnabled, setIsAddEnabled)
    ORV_PROPERTY(bool, isChgEnabled, setIsChgEnabled)
    ORV_PROPERTY(bool, isRefundEnabled, setIsRefundEnabled)
    ORV_PROPERTY(bool, isCardEnabled, setIsCardEnabled)
    ORV_PROPERTY(bool, isTypeEnabled, setIsTypeEnabled)
    ORV_PROPERTY(bool, isStopEnabled, setIsStopEnabled)

public:
    Q_INVOKABLE explicit DownServerVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(StaffDetailDto *staff, const QList<ServerItemDto *> &items,
                          const QList<OnServerItemDto *> &running);
    Q_INVOKABLE void onChecked(int index);
    Q_INVOKABLE void addServer(const QString &itemId, int num);
    Q_INVOKABLE void changeServer(const QString &itemId);
    Q_INVOKABLE void chargeBack(const QString &orderId);
    Q_INVOKABLE void chgHandCard(const QString &cardNo);
    Q_INVOKABLE void chgAssignType(int index);
    Q_INVOKABLE bool stopServer();

    // Where the voucher goes; the receipt printer unless a test says otherwise.
    using Printer = std::function<void(int kind, const QVariant &record)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }

    // The voucher of a stop summary: the first line with its clock type, later lines "加钟".
    static end_server_print_struct voucher(const EndServerDto &summary);

signals:
    void onCloseSignal();

private:
    void updateStaffInfo();
    bool recheckUnknownStop();
    // The shape every change shares: busy, call, reload and success text on success.
    template<class Call>
    void change(const QString &right, const QString &okText, Call call);

    Printer m_printer;
    QString m_pzMode;   // the clock type in force, as the last load reported it
};
