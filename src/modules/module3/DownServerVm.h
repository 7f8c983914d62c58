#pragma once

#include "app/pending/PendingOutcome.h"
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
// technician; the stop prints the work voucher. An operation sent without an answer is checked at
// the server (app/pending/PendingOutcome.h) on the technician's clock: each has its watch for QML.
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
    ORV_PENDING(adding, "clockAdd", "加钟")
    ORV_PENDING(changing, "clockChange", "换钟")
    ORV_PENDING(refunding, "clockRefund", "退钟")
    ORV_PENDING(carding, "clockCard", "更换手牌")
    ORV_PENDING(typing, "clockType", "更换钟类型")
    ORV_PENDING(stopping, "clockStop", "停钟")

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
    // Reads the page again (it closes when the clock is gone); false when the read failed (its
    // message shown; a spoiled reply keeps the page, a failure closes it).
    bool updateStaffInfo();
    // "加钟成功" after the page was read again, or with "，但列表未更新" when that read failed.
    void confirmChange(const QString &okText);
    // A check saw its effect: the page reads the clock again unless it is busy.
    void refreshIfIdle();
    // The shape every change shares: busy, call, reload and success text on success; `watch`
    // admits the call on this clock, and `check` describes the check of an unknown outcome.
    template<class Call>
    void change(const QString &right, const QString &okText, Call call, orv::PendingWatch &watch,
                std::function<orv::Outcome()> check);
    // A change's check: the clock read again, judged by `effect`; seen, the page reloads.
    orv::Outcome changeCheck(const char *effect, const QString &doneText, const QJsonObject &more = {});
    QList<orv::PendingWatch *> watches();

    Printer m_printer;
    QString m_pzMode;   // the clock type in force, as the last load reported it
};
