#pragma once

#include "common/RowListModel.h"

#include <QList>
#include <QMutexLocker>
#include <QString>

// The pick lists of the room pages: hand cards, target rooms, fee plans and occupancy kinds.
// Every change of the list resets (the pages rebuild their small grids); a pick tells the views
// with one dataChanged over all rows, as the pages expect.

struct card_struct
{
    QString cardId;
    QString cardNo;
    bool isChecked = false;      // single choice: the one card picked for a role (the billing card)
    bool isConsumered = false;
    bool isSelected = false;     // multiple choice: the cards an operation takes
    QString backColor;
    QString foreColor;
};

struct temp_struct
{
    QString tempId;
    QString tempName;
    bool isChecked = false;
    bool isSelected = false;
};

struct plan_struct
{
    QString planId;
    QString planName;
    int planHours = 0;
    double planFee = 0.0;
    bool isChecked = false;
};

struct occupy_struct
{
    QString occupyId;
    QString occupyName;
    bool isChecked = false;
};

template<class Row>
class PickListModel : public orv::RowListModel<Row>
{
    using Base = orv::RowListModel<Row>;

public:
    // The pick lists change their rows under the mutex and tell the views after releasing it.
    explicit PickListModel(QVector<typename Base::Role> roles, QObject *parent = nullptr)
        : Base(std::move(roles), parent)
    {
        this->setLockSpan(orv::LockSpan::ChangeOnly);
    }

    QList<Row> getAll() const { return QList<Row>(this->rows().begin(), this->rows().end()); }
    void upate(const QList<Row> &list) { this->resetRows(list.toVector()); }

protected:
    // `row` becomes the only checked row; a tap on the checked row keeps it.
    void pickOne(int row, bool Row::*checked)
    {
        changeAll(row, [&](QVector<Row> &rows) {
            for (int i = 0; i < rows.size(); ++i)
                rows[i].*checked = i == row;
        });
    }

    void flip(int row, bool Row::*selected)
    {
        changeAll(row, [&](QVector<Row> &rows) { rows[row].*selected = !(rows[row].*selected); });
    }

private:
    // Nothing for a row outside the list; otherwise the change, then one dataChanged over all
    // rows with no roles named, sent once the lock is released.
    template<class Edit>
    void changeAll(int row, Edit edit)
    {
        if (!this->hasRow(row))
            return;
        {
            QMutexLocker lock(&this->updateMutex());
            edit(this->m_rows);
        }
        Q_EMIT this->dataChanged(this->index(0), this->index(this->rowCount() - 1), {});
    }
};

class CardListModel : public PickListModel<card_struct>
{
    Q_OBJECT

public:
    enum Roles { CardIdRole = 1, CardNoRole, BackColorRole, ForeColorRole, IsCheckedRole, IsConsumeredRole,
                 IsSelectedRole };

    explicit CardListModel(QObject *parent = nullptr);

    void addOne(const card_struct &card) { appendRow(card); }
    void deleteOne(int index) { removeRowAt(index); }
    void onChecked(int index) { pickOne(index, &card_struct::isChecked); }
    void onSelected(int index) { flip(index, &card_struct::isSelected); }
};

class TempDataModel : public PickListModel<temp_struct>
{
    Q_OBJECT

public:
    enum Roles { TempIdRole = 1, TempNameRole, BackColorRole, ForeColorRole, IsCheckedRole, IsSelectedRole };

    explicit TempDataModel(QObject *parent = nullptr);

    Q_INVOKABLE void onChecked(int index) { pickOne(index, &temp_struct::isChecked); }
    Q_INVOKABLE void onSelected(int index) { flip(index, &temp_struct::isSelected); }
    // "" outside the list.
    QString getIndexId(int index) const { return row(index).tempId; }
};

class PlanListModel : public PickListModel<plan_struct>
{
    Q_OBJECT

public:
    enum Roles { PlanIdRole = 1, PlanNameRole, BackColorRole, ForeColorRole, IsCheckedRole };

    explicit PlanListModel(QObject *parent = nullptr);

    void onChecked(int index) { pickOne(index, &plan_struct::isChecked); }
};

class OccupyListModel : public PickListModel<occupy_struct>
{
    Q_OBJECT

public:
    enum Roles { OccupyIdRole = 1, OccupyNameRole, BackColorRole, ForeColorRole, IsCheckedRole };

    explicit OccupyListModel(QObject *parent = nullptr);

    void onChecked(int index) { pickOne(index, &occupy_struct::isChecked); }
};
