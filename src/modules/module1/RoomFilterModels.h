#pragma once

#include "common/RecordListModel.h"
#include "common/RowListModel.h"
#include "dto/rooms/RoomSummaryRecords.h"

#include <QList>
#include <QString>

// The board's filters and its list of rooms over their time. Each reload with as many rows
// refreshes them in place and tells the views only what changed; any other reload resets.

struct room_status_struct
{
    QString statusName;
    QString statusCode;   // "" for all states
    bool isFirst = false;
    bool isLast = false;
};

// The state tabs across the top of the board.
class RoomStatusModel : public orv::RowListModel<room_status_struct>
{
    Q_OBJECT

public:
    enum Roles { StatusNameRole = 1, StatusCodeRole, IsFirstRole, IsLastRole };

    explicit RoomStatusModel(QObject *parent = nullptr);

    void upate(const QList<room_status_struct> &list);
};

// Floor and room-type chips: the operator's checks follow each chip's code across reloads.
template<class Dto>
class RoomChipModel : public orv::RecordListModel<Dto>
{
public:
    using Base = orv::RecordListModel<Dto>;
    using Key = QString (Dto::*)() const;

    RoomChipModel(QVector<typename Base::Role> roles, Key key, QObject *parent)
        : Base(std::move(roles), parent)
        , m_key(key)
    {
    }

    // The caller's chips take over the checks of the chips with their code (the first such).
    void update(const QList<Dto *> &list)
    {
        QMutexLocker lock(&this->updateMutex());
        for (Dto *chip : list) {
            if (!chip)
                continue;   // skipped by refreshRows as well
            if (const Dto *current = find((chip->*m_key)()))
                chip->setIsChecked(current->isChecked());
        }
        this->refreshRows(list);
    }

    // Flips the check of the first chip with `id`; with chips but none matching, the views
    // are still told, as a touch on a chip always is.
    void chgChecked(const QString &id)
    {
        const auto &rows = this->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if ((rows.at(i)->*m_key)() == id) {
                this->updateRow(i, [](Dto &chip) { chip.setIsChecked(!chip.isChecked()); });
                return;
            }
        }
        if (!rows.isEmpty())
            Q_EMIT this->dataChanged(this->index(0), this->index(rows.size() - 1), {});
    }

    // The chips in order; they stay the model's.
    QList<Dto *> getData() const { return QList<Dto *>(this->rows().begin(), this->rows().end()); }

    // The keys of the checked chips, in chip order.
    QStringList checkedKeys() const
    {
        QStringList keys;
        for (const Dto *chip : this->rows()) {
            if (chip->isChecked())
                keys << (chip->*m_key)();
        }
        return keys;
    }

private:
    const Dto *find(const QString &key) const
    {
        for (const Dto *chip : this->rows()) {
            if ((chip->*m_key)() == key)
                return chip;
        }
        return nullptr;
    }

    Key m_key;
};

class RoomFloorModel : public RoomChipModel<RoomFloorDto>
{
    Q_OBJECT

public:
    enum Roles { FloorIdRole = 1, FloorNameRole, NumRole, IsCheckedRole };

    explicit RoomFloorModel(QObject *parent = nullptr);
};

class RoomTypeModel : public RoomChipModel<RoomTypeDto>
{
    Q_OBJECT

public:
    enum Roles { TypeIdRole = 1, TypeNameRole, NumRole, IsCheckedRole };

    explicit RoomTypeModel(QObject *parent = nullptr);

    void upate(const QList<RoomTypeDto *> &list) { update(list); }
};

// The rooms past their time, under "异常".
class RoomOverTimeModel : public orv::RecordListModel<RoomOverTimeDto>
{
    Q_OBJECT

public:
    enum Roles { RoomNoRole = 1, OverDescRole };

    explicit RoomOverTimeModel(QObject *parent = nullptr);

    void upate(const QList<RoomOverTimeDto *> &list);
};
