#pragma once

#include "app/BaseObject.h"
#include "app/pending/PendingOutcome.h"
#include "dto/orders/OrderRecords.h"
#include "modules/module2/AreaListModel.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/OrderLineModels.h"
#include "serializer/OrvProperty.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QVector>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>


// Consumption entry: loads and locks a hand card's or a room's order, lets the operator pick items
// into new lines (with refunds of ordered lines), saves them and prints the receipt. The lock a
// load takes is released when the screen is cleared, after a save, when another load replaces the
// card or room, and when the view model goes.
class Module2Vm : public BaseObject
{
    Q_OBJECT
    ORV_MODEL(ItemTypeModel, typeList)
    ORV_MODEL(ItemModel, itemList)
    ORV_MODEL(NewItemModel, newItemList)
    ORV_MODEL(OldItemModel, oldItemList)
    ORV_MODEL(AreaListModel, areaList)
    // The lines of a save whose outcome is checked, on the card or room they were sent for: shown
    // apart, neither editable nor counted in the new lines' amount, until the check ends.
    ORV_MODEL(NewItemModel, checkingList)
    // The mark of the lines back from a save the server did not confirm (orv::heldMark).
    ORV_PROPERTY_INIT(QString, heldMark, setHeldMark, QStringLiteral("服务器未确认"))
    ORV_PROPERTY(double, checkingAmount, setCheckingAmount)
    // The lines in checkingList were seen booked: they stay in sight until the order loaded again
    // shows them among the ordered ones (历史消费).
    ORV_PROPERTY(bool, checkedBooked, setCheckedBooked)
    ORV_PROPERTY(double, newAmount, setNewAmount)
    ORV_PROPERTY(double, oldAmount, setOldAmount)
    ORV_PROPERTY(double, totalAmount, setTotalAmount)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, areaId, setAreaId)
    ORV_PROPERTY(QString, areaName, setAreaName)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    // What a wait of the screen is for ("正在保存手牌0041的消费…"); "" for none.
    ORV_PROPERTY(QString, busyText, setBusyText)
    ORV_PROPERTY(bool, isCustMode, setIsCustMode)
    ORV_PROPERTY_INIT(int, itemColumns, setItemColumns, 8)
    ORV_PROPERTY(bool, closeFlg, setCloseFlg)
    // The loaded card's summary; owned here, so QML reads it and never replaces it.
    Q_PROPERTY(HandCardInfoDto *cardDto READ cardDto NOTIFY cardDtoChanged FINAL)
    ORV_PROPERTY(QString, remark, setRemark)
    ORV_PROPERTY(bool, isShowRemark, setIsShowRemark)
    ORV_PROPERTY(bool, isSinglePerformance, setIsSinglePerformance)
    ORV_PROPERTY(bool, isDepartPerformance, setIsDepartPerformance)
    ORV_PROPERTY_INIT(bool, isSmallImgMode, setIsSmallImgMode, true)
    // A save sent without an answer, checked at the server before the card or room is saved again.
    ORV_PENDING(pending, "saveOrder", "消费保存")

public:
    Q_INVOKABLE explicit Module2Vm(QObject *parent = nullptr);
    // Releases the lock (a blocking call) and tells the screen that pushed this one.
    ~Module2Vm() override;

    HandCardInfoDto *cardDto() const { return m_cardDto; }

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    // -- loading and item choice
    Q_INVOKABLE void init(const QString &cardNo);
    Q_INVOKABLE bool getOrderInfo(const QString &rfid, const QString &cardNo, const QString &roomNo);
    Q_INVOKABLE QStringList getRoomCards(const QString &roomNo);
    Q_INVOKABLE void getItemTypeApi();
    Q_INVOKABLE void onSelectType(const QString &code);
    Q_INVOKABLE void getItemListApi(const QString &typeId, const QString &firstCode, const QString &barCode);
    Q_INVOKABLE void queryPlu(const QString &plu);
    Q_INVOKABLE bool checkDepart(int index);
    Q_INVOKABLE void addNewItem(int index, const QVariantMap &data);
    Q_INVOKABLE int getNewItemIndex(const QString &itemId) const;
    Q_INVOKABLE bool isNeedDeskNo() const;

    // -- line editing and saving
    Q_INVOKABLE void subNum(int index, int num);
    Q_INVOKABLE void addNum(int index, int num);
    // The typed quantity: a weight on a weighed line, a whole number on any other (a fraction is
    // refused with a message, the line unchanged).
    Q_INVOKABLE void changeNum(int index, double num);
    Q_INVOKABLE void deleteNewItem(int index);
    Q_INVOKABLE void giveFree(int index);
    Q_INVOKABLE void setRemark(int index, const QString &remark);
    Q_INVOKABLE bool save(const QString &deskNo);
    // While the last save of the shown card or room is checked: says why no save goes now (an
    // informing toast) and gives true; false when a save may go.
    Q_INVOKABLE bool saveWaits();
    // The lines entered and not saved (the marked ones come back with their card or room).
    Q_INVOKABLE int unsavedCount() const;

    // -- refund, reprint, clearing
    Q_INVOKABLE double checkRefundNum(int index) const;
    // Whether the ordered line is booked by weight: its unit, or its item's record (read by its
    // code when no item list has shown it yet).
    Q_INVOKABLE bool isWeighedOrdered(int index);
    Q_INVOKABLE void refund(int index, double num, const QString &remark);
    Q_INVOKABLE void reprint(const QString &orderId);
    Q_INVOKABLE void cleanData();
    void cancelLock();

    // The request body of save() for the lines now entered (without the card or room keys).
    QJsonObject saveBody(const QString &deskNo) const;
    bool hasRoom() const { return m_roomDto != nullptr; }

signals:
    void cardDtoChanged();

private:
    bool loadCard(const QJsonObject &query);
    bool loadRoom(const QJsonObject &query);
    // The loaded card's or room's texts, emptied as a load reads its reply.
    void clearLoaded();
    void showOrdered(double amount, const QList<OldOrderItemDto *> &lines);
    void replaceCard(HandCardInfoDto *card);
    void replaceRoom(RoomInfoDto *room);
    // A refund line belongs to the order it was taken from, and a marked line is held for it: they
    // go when that order is replaced (held lines come back with it).
    void dropOrderLines();
    void sayLinesMoved(const QString &before, int refunds, int entered);
    // The item-list request: the operator's departments and the given keys.
    QJsonObject itemQuery(const QJsonObject &keys) const;
    // Sends the unlock for these cards and rooms; nothing when both are empty.
    void unlock(const QStringList &cards, const QStringList &rooms);
    void refreshAmounts();
    void printSaved(const BatchUpdateOrder &res, const QString &deskNo);
    // The key of the loaded card's or room's order for the save's check ("card:0042", "room:301").
    QString orderTarget() const;
    // The check of a save whose outcome is unknown: the sent lines leave the entry list and are held
    // with the check (and its stored copy) until it ends.
    orv::Outcome saveCheck(const QString &target, const QJsonObject &sentBody,
                           const QVector<new_item_struct> &sent, const QHash<QString, double> &before);
    // The lines of an unconfirmed save come back, marked, once their card or room is shown (also
    // those of a save still checked when the operator confirmed its repeat: `repeated`).
    void restoreHeldLines(bool repeated = false);
    // The lines of the save checked on the shown card or room, in checkingList while the check runs.
    void showCheckedLines();
    // A marked line removed: the held lines stored for the shown card or room follow.
    void keepHeldLines();
    // After a failed save, the marked lines it carried are held again for `target`.
    void holdMarkedLines(const QString &target, const QHash<QString, double> &before);
    // The screen shows `target` ("" for none) from now; the operator is told where the lines of a
    // save still checked on the one it showed went.
    void showTarget(const QString &target);
    QJsonArray departList() const;
    // Remembers which items are weighed, for the ordered lines of the next loads and refunds.
    void noteItems(const QList<ItemDto *> &items);

    HandCardInfoDto *m_cardDto = nullptr;   // no parent; released with deleteLater
    RoomInfoDto *m_roomDto = nullptr;       // no parent; released with deleteLater
    QMap<QString, QString> m_departs;       // department code -> name
    QSet<QString> m_weighedItems;           // item codes whose records say weighed
    QSet<QString> m_countedItems;           // item codes whose records say not weighed
    QVector<new_item_struct> m_checkedShown;   // the lines checkingList showed last, and for whom
    QString m_checkedFor;
};

namespace orv {
// The save of `sent` shows in `lines` (the order read again) against `before` (ordered line id to
// its quantity before the save): each normal or gift line is an ordered line that was not there
// before, with the same item code and quantity, each matched once; each refund lowered its ordered
// line by its quantity (a line refunded whole is gone).
bool saveBooked(const QVector<new_item_struct> &sent, const QHash<QString, double> &before,
                const QList<OldOrderItemDto *> &lines);
// What a read of the order says of the save: nothing changed since `before` (NoEffect); exactly
// `before` with `sent` booked (Effect); anything else, more lines too (Elsewhere).
Seen saveSeen(const QVector<new_item_struct> &sent, const QHash<QString, double> &before,
              const QList<OldOrderItemDto *> &lines);
// The read of `target`'s order ("card:0042", "room:301") and `judge` of its lines: Unread for a
// failure, a spoiled reply, or a record that does not name that card or room. A check probed by it
// judges every read of that order the terminal makes (a load of the card by its uid too).
ReadProbe orderRead(const QString &target, std::function<Seen(const QList<OldOrderItemDto *> &lines)> judge);
// Reads the order once and judges it so (every check of the card or room judges the read too).
Seen readOrder(const QString &target,
               const std::function<Seen(const QList<OldOrderItemDto *> &lines)> &judge);
// `outcome` probed by a read of `target`'s order, judged by saveSeen against the lines sent and
// the order before them in `memo` ("lines", "before"); an order changed elsewhere becomes the
// order judged against from then on (exactly it plus the lines sent is still the effect), so the
// save landing later still shows, and the memo's "before" follows it (memoFollows). The booking may
// change the order's lines of its items (orv::changes::order): another booking of this terminal on
// the order is never taken for it, and one that was answered is told apart by the order's time its
// answer gave, which its lines carry: they join the baseline before a read is judged. A confirmed
// repeat of the booking that landed joins the baseline too (Outcome::repeatTakenIn): its refunds at
// once, its lines once a read shows them (by that time, or by item and quantity when its answer gave
// none; kept as the memo's "repeats" until then), so this booking landing as well still shows.
Outcome orderJudged(Outcome outcome, const QString &target, const QJsonObject &memo);
// The memo of a check of `operation` on `target` that no longer guards but is held, {} for none.
QJsonObject keptMemo(const QString &operation, const QString &target);
// After the operator removed a marked line: the held row of `operation` on `target` (a check that
// no longer guards) keeps the marked lines of `rows` still there; none left, the row goes.
enum class HeldRow { None, Kept, Dropped };
HeldRow keepHeldLines(const QString &operation, const QString &target, const QVector<new_item_struct> &rows);

// The check of a consumption save on `target` ("card:0042", "room:301") from its memo (the lines
// sent and the ordered quantities before): a read of the card's or room's order. Registered as the
// restorer of kind kSaveCheck, so a restart checks it again; its lines stay held when it stops
// guarding without them booked.
inline const QString kSaveCheck = QStringLiteral("consumptionSave");
Outcome saveOrderCheck(const QString &target, const QJsonObject &memo);
// How lines held back from a check that did not see them booked are marked: "无法核对" when its
// last read could not read `target`, "服务器未确认" otherwise (also once it no longer guards).
QString heldMark(const PendingWatch &watch, const QString &target);
// The lines a save's check holds (its memo's "lines").
QVector<new_item_struct> heldLines(const QJsonObject &memo);
// The lines held by the check of `watch`'s operation on `target` while it runs: none once it has
// ended, nor while a repeat the operator confirmed takes them back to send.
QVector<new_item_struct> checkedLines(const PendingWatch &watch, const QString &target);
// The memo of a check that looks for `sent` booked against `before` (ordered line id to quantity),
// and its "before" read back.
QJsonObject heldMemo(const QVector<new_item_struct> &sent, const QHash<QString, double> &before);
QHash<QString, double> orderedBefore(const QJsonObject &memo);
} // namespace orv
