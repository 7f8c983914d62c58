#pragma once

// The order lines of consumption entry: the new lines being entered (NewItemModel) and the lines
// already ordered on the loaded card or room (OldItemModel).

#include "common/RowListModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVector>

class OldOrderItemDto;

// Status of a new line: 1 normal, 2 refund (negative num against orderId), 3 gift.
namespace LineStatus {
constexpr int Normal = 1;
constexpr int Refund = 2;
constexpr int Gift = 3;
} // namespace LineStatus

struct new_item_struct
{
    QString itemId;
    QString itemName;
    double price = 0;
    double num = 0;
    int orderType = 0;
    QString isDeskNo = QStringLiteral("0");
    QString staffNo;
    QString pushNo;
    int status = LineStatus::Normal;
    QString orderId;
    int overFlg = 0;
    QString serviceType;
    int isAdd = 0;
    QString remark;
    QVariantList tagIds;
    double minNum = 0;
    int sellFlg = 0;
    int unitMins = 0;
    QString orgTime;
    QString departNo;
    QString departName;
    QString isTemp = QStringLiteral("0");
    QString isJsxm = QStringLiteral("0");
    QString isWeighed = QStringLiteral("0");
    // Sent in a save the server never confirmed: it comes back for a save the operator confirms.
    bool unconfirmed = false;
};

struct old_item_struct
{
    QString itemId;
    QString itemName;
    double price = 0;
    double num = 0;
    int status = 0;
    QString staffNo;
    int serverType = 0;
    QString orderId;
    QString departNo;
    QString departName;
    bool isPackTicket = false;
    QString createTime;    // shortened for the list
    QString orderedAt;     // as the server sent it: the refund slip's original time
    QString isJsxm;
    QString pzMode = QStringLiteral("0");
    QString workMode = QStringLiteral("0");
    QString unit;
    // Booked by weight: from the item's record, or from the line's unit.
    bool isWeighed = false;
};

namespace orv {
// The quantity typed for a line: a weighed line takes its weight to three decimals, any other
// line only a whole number. Returns the refusal's text, empty when `typed` is taken as *qty.
QString typedQty(double typed, bool weighed, double *qty);
// A unit that is a weight ("kg", "斤", ...).
bool isWeightUnit(const QString &unit);

// The name of a technician line followed by its clock-type mark ("[轮]", "[点]", "[选]", "[捡]")
// and "·加" for an added clock; other lines keep their name.
QString clockMarkedName(const QString &name, const QString &isJsxm, const QString &mode, bool added);
} // namespace orv

// The taste names of a line's chosen tags ("tagIds" of the taste dialog), "/" between them.
QString tasteText(const QVariantList &tagIds);

// The new lines; the newest is row 0. Quantities follow the limits of each status: a refund line
// never reaches zero nor goes below minNum, a normal or gift line never goes below 1 by subNum.
class NewItemModel : public orv::RowListModel<new_item_struct>
{
    Q_OBJECT

public:
    // There is no role 2.
    enum Roles {
        ItemNameRole = 1,
        NumRole = 3,
        PriceRole,
        AmountRole,
        StaffNoRole,
        StatusRole,
        SellFlgRole,
        DepartNameRole,
        UnconfirmedRole,
        IsWeighedRole,
        TasteRole,   // the chosen tastes as the receipt prints them
    };

    explicit NewItemModel(QObject *parent = nullptr);

    Q_INVOKABLE void deleteItem(int index);
    void add(const new_item_struct &line);
    // The live lines; a caller that changes them calls refresh() afterwards.
    QVector<new_item_struct> &get() { return m_rows; }
    double getAmount() const;
    // The lines entered and not saved: all but those marked as held by a check of their save,
    // which stay with their check.
    Q_INVOKABLE int unsavedCount() const;
    // Changes the line without telling the views; the next change shows it.
    void setRemark(int index, const QString &remark);
    void changeNum(int index, double num);
    // Whole units more or less; a weighed line is left as it is and the refusal's text returned
    // (its weight is typed), empty otherwise.
    QString addNum(int index, int n);
    QString subNum(int index, int n);
    void giveFreeItem(int index);
};

class OldItemModel : public orv::RowListModel<old_item_struct>
{
    Q_OBJECT

public:
    enum Roles {
        ItemNameRole = 1,
        NumRole,
        PriceRole,
        AmountRole,
        StaffNoRole,
        StatusRole,
        ItemIdRole,
        AreaNameRole,
        OrderIdRole,
        IsPackTicketRole,
        CreateTimeRole,
        ServerTypeRole,
    };

    explicit OldItemModel(QObject *parent = nullptr);

    // Always a reset. A line is weighed when its unit is a weight or its item is in `weighedItems`.
    void update(const QList<OldOrderItemDto *> &list, const QSet<QString> &weighedItems = {});
    // A copy of the line; a default line outside the list.
    old_item_struct getOne(int index) const { return row(index); }

    // The order time without the years 2025 to 2028.
    static QString shortTime(QString time);
};
