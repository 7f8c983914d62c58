/*
 * Turns service items, running order lines and clock types into rows that QML reads by role name.
 * Prices and minutes stay numbers in the rows and become text only when a view asks for the role,
 * so code that reads the rows can still calculate with them. The choice lives in the rows too, as
 * their isChecked flag: the pages set it through the models, and checkedType() and checkedItemId()
 * scan for it when a request is built.
 */
#include "modules/module3/ServerModels.h"

#include "common/Figures.h"
#include "dto/staff/ServiceItemRecords.h"

namespace orv {

QString priceText(double price)
{
    return QStringLiteral("¥") + moneyText(price);
}

QString minutesText(int minutes)
{
    return QStringLiteral("%1分").arg(minutes);
}

// Rows are filled by position, so the values must follow the member order of server_struct:
// timeMins() lands in times, timeMinsAdd() in addTimes, and the empty braces leave unit blank.
// Reordering the struct would silently swap the two minute values, as both are int.
QList<server_struct> serverTiles(const QList<ServerItemDto *> &items)
{
    QList<server_struct> tiles;
    for (const ServerItemDto *item : items)
        tiles.append({item->itemCode(), item->itemName(), item->price(), item->timeMins(), item->timeMinsAdd(), {},
                      false, false});
    return tiles;
}

} // namespace orv

// Each entry ties a role number to its QML name and to a getter. A delegate finds a value by that
// name, so a renamed string breaks the QML that uses it without any compile error.
ServerItemModel::ServerItemModel(QObject *parent)
    : ClockRowModel({{ItemIdRole, "itemId", orv::field(&server_struct::itemId)},
                     {ItemNameRole, "itemName", orv::field(&server_struct::itemName)},
                     {PriceRole, "price", [](const server_struct &r) { return QVariant(orv::priceText(r.price)); }},
                     {UnitRole, "unit", orv::field(&server_struct::unit)},
                     {TimesRole, "times", [](const server_struct &r) { return QVariant(orv::minutesText(r.times)); }},
                     {AddTimesRole, "addTimes",
                      [](const server_struct &r) { return QVariant(orv::minutesText(r.addTimes)); }},
                     {IsCheckedRole, "isChecked", orv::field(&server_struct::isChecked)},
                     {IsSelectedRole, "isSelected", orv::field(&server_struct::isSelected)}},
                    parent)
{
}

OnServerItemModel::OnServerItemModel(QObject *parent)
    : ClockRowModel({{ItemIdRole, "itemId", orv::field(&on_server_struct::itemId)},
                     {ItemNameRole, "itemName", orv::field(&on_server_struct::itemName)},
                     {TypeNameRole, "typeName", orv::field(&on_server_struct::typeName)},
                     {PriceRole, "price",
                      [](const on_server_struct &r) { return QVariant(orv::priceText(r.price)); }},
                     {UnitRole, "unit", orv::field(&on_server_struct::unit)},
                     {TimesRole, "times",
                      [](const on_server_struct &r) { return QVariant(orv::minutesText(r.times)); }},
                     {OrderIdRole, "orderId", orv::field(&on_server_struct::orderId)},
                     {OrderStatusRole, "orderStatus", orv::field(&on_server_struct::orderStatus)},
                     {IsCheckedRole, "isChecked", orv::field(&on_server_struct::isChecked)},
                     {IsSelectedRole, "isSelected", orv::field(&on_server_struct::isSelected)},
                     {IsVisRefundRole, "isVisRefund", orv::field(&on_server_struct::isVisRefund)}},
                    parent)
{
}

ServerTypeModel::ServerTypeModel(QObject *parent)
    : ClockRowModel({{TypeIdRole, "typeId", orv::field(&server_type_struct::typeId)},
                     {TypeNameRole, "typeName", orv::field(&server_type_struct::typeName)},
                     {IsCheckedRole, "isChecked", orv::field(&server_type_struct::isChecked)},
                     {IsSelectedRole, "isSelected", orv::field(&server_type_struct::isSelected)}},
                    parent)
{
}

// Exactly one row starts checked, so a page has a valid type even when no later checkType() call
// finds a match.
QList<server_type_struct> ServerTypeModel::clockTypes()
{
    return {{QStringLiteral("0"), QStringLiteral("轮 钟"), true, false},
            {QStringLiteral("1"), QStringLiteral("点 钟"), false, false},
            {QStringLiteral("2"), QStringLiteral("选 钟"), false, false},
            {QStringLiteral("3"), QStringLiteral("捡 钟"), false, false}};
}

// A match goes through onChecked(), which unchecks the other rows as well. With the rows of
// clockTypes(), "2" checks index 2 and clears "0"; an id such as "9" matches nothing and the
// earlier choice stays.
bool ServerTypeModel::checkType(const QString &typeId)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).typeId == typeId) {
            onChecked(i);
            return true;
        }
    }
    return false;
}

QString ServerTypeModel::checkedType() const
{
    for (const server_type_struct &r : m_rows) {
        if (r.isChecked)
            return r.typeId;
    }
    return QString();
}

// Several tiles can be checked at once when the rows were loaded that way, because only a tap
// enforces a single choice; the topmost one then counts.
QString checkedItemId(const ServerItemModel &model)
{
    for (const server_struct &r : model.getAll()) {
        if (r.isChecked)
            return r.itemId;
    }
    return QString();
}
