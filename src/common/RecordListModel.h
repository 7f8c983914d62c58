#pragma once

// A list model over owned copies of server records (ORV_RECORD classes), refreshed in place.
//
//   class RoomTileModel : public orv::RecordListModel<RoomDto> {
//       Q_OBJECT
//   public:
//       enum Roles { CodeRole = 1, StatusRole, RoomRole };
//       explicit RoomTileModel(QObject *parent = nullptr)
//           : RecordListModel({{CodeRole, "code", [](const RoomDto &r) { return QVariant(r.code()); }},
//                              {StatusRole, "status", [](const RoomDto &r) { return QVariant(r.status()); }},
//                              {RoomRole, "room", orv::recordRole<RoomDto>()}},
//                             parent) {}
//       void upate(const QList<RoomDto *> &list) { refreshRows(list); }
//   };
//
// The model copies what it is given (null records skipped); the caller keeps its own records.
// refreshRows with the same non-zero count refreshes each row in place through the record's own
// refresh (reFresh or refresh taking `const Dto *`, else orv::copyRecord; a model may name another
// in its constructor) and signals as RowListModel::refreshRows: the role values are compared with
// those last announced, so a role that reads a setting follows it. Rows that leave the model go
// with deleteLater(), as a view may still hold them.

#include "common/RowListModel.h"
#include "serializer/OrvRecord.h"

#include <QList>
#include <QMutexLocker>

#include <functional>
#include <type_traits>
#include <utility>

namespace orv {

namespace detail {
template<class Dto, class = void>
struct HasReFresh : std::false_type
{
};
template<class Dto>
struct HasReFresh<Dto, std::void_t<decltype(std::declval<Dto &>().reFresh(std::declval<const Dto *>()))>>
    : std::true_type
{
};
template<class Dto, class = void>
struct HasRefresh : std::false_type
{
};
template<class Dto>
struct HasRefresh<Dto, std::void_t<decltype(std::declval<Dto &>().refresh(std::declval<const Dto *>()))>>
    : std::true_type
{
};

template<class Dto>
void refreshRecord(Dto &target, const Dto &source)
{
    if constexpr (HasReFresh<Dto>::value)
        target.reFresh(&source);
    else if constexpr (HasRefresh<Dto>::value)
        target.refresh(&source);
    else
        copyRecord(&target, &source);
}
}   // namespace detail

// A role that hands the row's record itself to QML.
template<class Dto>
std::function<QVariant(const Dto &)> recordRole()
{
    return [](const Dto &record) {
        return QVariant::fromValue(const_cast<QObject *>(static_cast<const QObject *>(&record)));
    };
}

template<class Dto>
class RecordListModel : public TableModel<Dto, Dto *>
{
    using Base = TableModel<Dto, Dto *>;

public:
    using Role = RowRole<Dto>;
    using Base::hasRow;
    using Base::rows;
    using Refresh = std::function<void(Dto &target, const Dto &source)>;

    explicit RecordListModel(QVector<Role> roles, QObject *parent = nullptr)
        : RecordListModel(std::move(roles), &detail::refreshRecord<Dto>, parent)
    {
    }

    RecordListModel(QVector<Role> roles, Refresh refresh, QObject *parent = nullptr)
        : Base(std::move(roles), parent)
        , m_refresh(std::move(refresh))
    {
    }

    ~RecordListModel() override { release(m_rows); }

    RecordListModel(const RecordListModel &) = delete;
    RecordListModel &operator=(const RecordListModel &) = delete;

    // The record at `row`, null outside the model.
    Dto *row(int row) const { return hasRow(row) ? m_rows.at(row) : nullptr; }

    // Always a reset, over fresh copies.
    void resetRows(const QList<Dto *> &records)
    {
        QVector<Dto *> copies;
        for (const Dto *record : records) {
            if (record)
                copies.append(new Dto(record));
        }
        QVector<Dto *> old;
        this->resetWith([&] {
            old = std::exchange(m_rows, std::move(copies));
            m_announced.clear();
            for (const Dto *record : qAsConst(m_rows))
                m_announced.append(m_table.snapshot(*record));
        });
        release(old);
    }

    // The same non-zero count: each row refreshed in place, dataChanged for the changed rows only.
    // Any other count resets; so does an empty list given to an empty model, unless told `Nothing`.
    void refreshRows(const QList<Dto *> &records, EmptyToEmpty emptyToEmpty = EmptyToEmpty::Reset)
    {
        QMutexLocker lock(&this->updateMutex());
        QList<const Dto *> given;
        for (const Dto *record : records) {
            if (record)
                given.append(record);
        }
        if (given.isEmpty() && m_rows.isEmpty() && emptyToEmpty == EmptyToEmpty::Nothing)
            return;
        if (given.isEmpty() || given.size() != m_rows.size()) {
            resetRows(records);
            return;
        }
        for (int i = 0; i < m_rows.size(); ++i)
            m_refresh(*m_rows[i], *given.at(i));
        announceChanges();
    }

    // Changes one row in place through `edit` and signals what changed; nothing outside the model.
    template<class Edit>
    bool updateRow(int row, Edit edit)
    {
        if (!hasRow(row))
            return false;
        QMutexLocker lock(&this->updateMutex());
        edit(*m_rows[row]);
        announceChanges();
        return true;
    }

    void clear() { resetRows({}); }

private:
    using Base::m_rows;
    using Base::m_table;
    static void release(const QVector<Dto *> &rows)
    {
        for (Dto *record : rows)
            record->deleteLater();
    }

    void announceChanges()
    {
        QVector<QVector<int>> roles(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i) {
            detail::RoleValues now = m_table.snapshot(*m_rows.at(i));
            roles[i] = detail::changedRoles(m_announced.at(i), now, m_table.numbers());
            m_announced[i] = std::move(now);
        }
        this->emitChanged(roles);
    }

    Refresh m_refresh;
    QVector<detail::RoleValues> m_announced;   // role values as the views last heard them
};

}   // namespace orv
