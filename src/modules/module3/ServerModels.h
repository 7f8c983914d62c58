#pragma once

// The three lists of the clock pages: the service items a technician may start or add (tiles),
// the order lines running on the technician, and the four clock types. Plain rows; a check or a
// toggle repaints every row, as the tiles draw their neighbours' state too.

#include "common/RowListModel.h"

#include <QList>
#include <QString>
#include <QVector>

class ServerItemDto;

struct server_struct
{
    QString itemId;
    QString itemName;
    double price = 0;
    int times = 0;
    int addTimes = 0;
    QString unit;
    bool isChecked = false;
    bool isSelected = false;
};

struct on_server_struct
{
    QString orderId;
    QString itemId;
    QString itemName;
    QString typeName;
    double price = 0;
    int times = 0;
    QString unit;
    QString orderStatus = QStringLiteral("0");
    bool isChecked = false;
    bool isSelected = false;
    bool isVisRefund = true;
};

struct server_type_struct
{
    QString typeId;
    QString typeName;
    bool isChecked = false;
    bool isSelected = false;
};

namespace orv {

// The row list with the pages' single choice and toggle: both signal all rows and all roles,
// also when nothing changed (a tap on the checked tile repaints it).
template<class Row>
class ClockRowModel : public RowListModel<Row>
{
public:
    // The clock lists change their rows under the mutex and tell the views after releasing it.
    explicit ClockRowModel(QVector<typename RowListModel<Row>::Role> roles, QObject *parent = nullptr)
        : RowListModel<Row>(std::move(roles), parent)
    {
        this->setLockSpan(LockSpan::ChangeOnly);
    }

protected:
    void markOnly(int index, bool Row::*checked)
    {
        if (!this->hasRow(index))
            return;
        {
            QMutexLocker lock(&this->updateMutex());
            for (int i = 0; i < this->m_rows.size(); ++i)
                this->m_rows[i].*checked = i == index;
        }
        repaintAll();
    }

    void flip(int index, bool Row::*selected)
    {
        if (!this->hasRow(index))
            return;
        {
            QMutexLocker lock(&this->updateMutex());
            this->m_rows[index].*selected = !(this->m_rows[index].*selected);
        }
        repaintAll();
    }

private:
    void repaintAll()
    {
        emit this->dataChanged(this->index(0, 0), this->index(this->m_rows.size() - 1, 0), {});
    }
};

// "¥98.00" and "60分", as every tile shows them.
QString priceText(double price);
QString minutesText(int minutes);

// The item tiles of both clock pages, one per offered item in order, none checked.
QList<server_struct> serverTiles(const QList<ServerItemDto *> &items);

} // namespace orv

class ServerItemModel : public orv::ClockRowModel<server_struct>
{
    Q_OBJECT

public:
    enum Roles { ItemIdRole = 1, ItemNameRole, PriceRole, UnitRole, TimesRole, AddTimesRole, IsCheckedRole, IsSelectedRole };

    explicit ServerItemModel(QObject *parent = nullptr);

    const QVector<server_struct> &getAll() const { return rows(); }
    void upate(const QList<server_struct> &list) { resetRows(list.toVector()); }
    Q_INVOKABLE void onChecked(int index) { markOnly(index, &server_struct::isChecked); }
    Q_INVOKABLE void onSelected(int index) { flip(index, &server_struct::isSelected); }
};

class OnServerItemModel : public orv::ClockRowModel<on_server_struct>
{
    Q_OBJECT

public:
    enum Roles {
        ItemIdRole = 1,
        ItemNameRole,
        TypeNameRole,
        PriceRole,
        UnitRole,
        TimesRole,
        OrderIdRole,
        OrderStatusRole,
        IsCheckedRole,
        IsSelectedRole,
        IsVisRefundRole,
    };

    explicit OnServerItemModel(QObject *parent = nullptr);

    const QVector<on_server_struct> &getAll() const { return rows(); }
    void upate(const QList<on_server_struct> &list) { resetRows(list.toVector()); }
    Q_INVOKABLE void onChecked(int index) { markOnly(index, &on_server_struct::isChecked); }
    Q_INVOKABLE void onSelected(int index) { flip(index, &on_server_struct::isSelected); }
};

class ServerTypeModel : public orv::ClockRowModel<server_type_struct>
{
    Q_OBJECT

public:
    enum Roles { TypeIdRole = 1, TypeNameRole, IsCheckedRole, IsSelectedRole };

    explicit ServerTypeModel(QObject *parent = nullptr);

    QList<server_type_struct> getAll() const { return rows().toList(); }
    void update(const QList<server_type_struct> &list) { resetRows(list.toVector()); }
    Q_INVOKABLE void onChecked(int index) { markOnly(index, &server_type_struct::isChecked); }
    Q_INVOKABLE void onSelected(int index) { flip(index, &server_type_struct::isSelected); }

    // The four clock types ("0" 轮 钟 … "3" 捡 钟), the first checked.
    static QList<server_type_struct> clockTypes();
    // Checks the first row of that type; false (nothing changed) when there is none.
    bool checkType(const QString &typeId);
    // The type of the first checked row, "" when none is.
    QString checkedType() const;
};

// The code of the first checked tile, "" when none is.
QString checkedItemId(const ServerItemModel &model);
