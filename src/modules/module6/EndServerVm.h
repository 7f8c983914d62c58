#pragma once

#include "app/pending/PendingOutcome.h"
#include "dto/staff/StaffRecords.h"
#include "modules/module2/AreaListModel.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/OrderLineModels.h"
#include "printing/PrintRecords.h"
#include "serializer/OrvProperty.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>

// The end page of a service without items: ends it directly (shortly after the start) or ends
// it and books the items served on the guest's hand card, then prints the end receipt. The end
// (`ending`, on the technician) and the booking (`booking`, on the hand card's order) sent without
// an answer are checked at the server; while the booking is checked its lines are held off the
// list (shown apart, marked), and they come back marked whenever their card is on an end page and
// the server never showed them (also after a restart, and once the check no longer guards).
// closeSignal() ends the page when a check finds the service over.
class EndServerVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(AreaListModel, areaList)
    ORV_MODEL(ItemTypeModel, typeList)
    ORV_MODEL(ItemModel, itemList)
    ORV_MODEL(NewItemModel, newItemList)
    // The lines of a booking whose outcome is checked, on its card: shown apart, not editable,
    // until the check ends.
    ORV_MODEL(NewItemModel, checkingList)
    // The mark of the lines back from a booking the server did not confirm (orv::heldMark).
    ORV_PROPERTY_INIT(QString, heldMark, setHeldMark, QStringLiteral("服务器未确认"))
    ORV_PROPERTY(double, checkingAmount, setCheckingAmount)
    ORV_PROPERTY(QString, areaId, setAreaId)
    ORV_PROPERTY(QString, areaName, setAreaName)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    // What a wait of the page is for ("正在下钟并录入手牌0043的项目…"); "" for none.
    ORV_PROPERTY(QString, busyText, setBusyText)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, pushNo, setPushNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(QString, timeSpan, setTimeSpan)
    ORV_PROPERTY_INIT(int, itemColumns, setItemColumns, 8)
    ORV_PENDING(ending, "serviceEnd", "下钟")
    ORV_PENDING(booking, "serviceBook", "下钟录单")

public:
    Q_INVOKABLE explicit EndServerVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(StaffWorkInfoDto *info);
    Q_INVOKABLE void selectArea(const QString &id, const QString &name);
    Q_INVOKABLE void getItemTypeApi();
    Q_INVOKABLE void getItemListApi(const QString &typeId, const QString &firstCode, const QString &barCode);
    Q_INVOKABLE void queryPlu(const QString &plu);
    Q_INVOKABLE bool getOrderInfo(const QString &rfid, const QString &cardNo);
    Q_INVOKABLE void addNewItem(int index, const QVariantMap &data);
    Q_INVOKABLE void addNum(int index, int num);
    Q_INVOKABLE void subNum(int index, int num);
    Q_INVOKABLE void changeNum(int index, double typed);
    Q_INVOKABLE void deleteNewItem(int index);
    Q_INVOKABLE int getNewItemIndex(const QString &itemId) const;
    Q_INVOKABLE bool stopServer(int sType);
    Q_INVOKABLE bool stopServer() { return stopServer(1); }

    // The clock every time rule of the page reads; the wall clock unless a test sets another.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_now = std::move(clock); }
    // Where the receipt goes; the receipt printer unless a test says otherwise.
    using Printer = std::function<void(int kind, const QVariant &record)>;
    void setPrinter(Printer printer) { m_printer = std::move(printer); }

    // The booking request of the lines now entered.
    QJsonObject bookingBody() const;
    // The check of a booking on `card` from its memo (orv::heldMemo of the lines sent and the order
    // before, "staffNo", "receipt"): at the send and, by the restorer of kBookingCheck, after a
    // restart. It reads that card's order (another card's record is unread) and sees the booking
    // only in exactly the order before plus the lines sent (orv::saveSeen); its lines stay held
    // when it stops guarding without them.
    static const QString kBookingCheck;
    static orv::Outcome storedBookingCheck(const QString &card, const QJsonObject &memo);
    // "45分钟 -15", "1小时5分钟 0": served time, then minutes past the due stop (negative: early).
    static QString durationText(const QDateTime &start, const QDateTime &due, const QDateTime &now);

signals:
    void closeSignal();

private:
    void initArea();
    bool saveBatch();
    // A booking of this page is being checked: its card and lines stay until the check ends (a
    // message says so).
    bool holdsBooking();
    // The checks of the end and of the booking sent without an answer.
    orv::Outcome endCheck(int sType);
    orv::Outcome bookingCheck(const QString &card, const QVector<new_item_struct> &sent,
                              const QHash<QString, double> &before, const QJsonObject &body);
    // The lines of a booking the server never confirmed come back marked while their card is on
    // the page; another card takes them off. `repeated`: the operator confirmed a repeat of a
    // booking still checked (changed elsewhere), which sends them again.
    void restoreHeldLines(bool repeated = false);
    // The lines of the booking checked on the card shown, in checkingList while the check runs.
    void showCheckedLines();
    // Marked lines the booking showed booked after all leave the list.
    void dropMarkedLines();
    // A marked line removed: the held row of a booking that no longer guards follows.
    void keepHeldLines();
    // A booking that carried marked lines failed with no check left: they are held again.
    void holdMarkedLines(const QString &card, const QHash<QString, double> &before);

    QString m_staffId;
    bool m_ended = false;   // the end went through on this page: never sent again
    QVector<new_item_struct> m_heldLines;   // the booking's lines while its outcome is checked
    QString m_markedFor;                    // the card whose held lines the list shows marked
    Clock m_now;
    Printer m_printer;
};
