#pragma once

// A list model over plain row structs: a struct and a role table are the whole model.
//
//   struct StaffRow { QString staffNo; QString name; int state = 0; bool checked = false; };
//   class StaffListModel : public orv::RowListModel<StaffRow> {
//       Q_OBJECT
//   public:
//       enum Roles { StaffNoRole = 1, NameRole, StateRole, BusyRole, CheckedRole };
//       explicit StaffListModel(QObject *parent = nullptr)
//           : RowListModel({{StaffNoRole, "staffNo", orv::field(&StaffRow::staffNo)},
//                           {NameRole, "name", orv::field(&StaffRow::name)},
//                           {StateRole, "state", orv::field(&StaffRow::state)},
//                           {BusyRole, "busy", [](const StaffRow &r) { return QVariant(r.state == 2); }},
//                           {CheckedRole, "checked", orv::field(&StaffRow::checked)}},
//                          parent) {}
//       Q_INVOKABLE void onChecked(int row) { checkOnly(row, &StaffRow::checked); }
//   };
//
// roleNames() and data() come from the table; an unknown role, or any index that is not one of
// the model's rows, gives an empty QVariant. Every operation compares the role values of the rows
// before and after: dataChanged goes out for the rows and roles that changed, neighbouring rows
// as one range, and nothing at all when nothing changed. Operations on a row outside the model do
// nothing and emit nothing.

#include "common/ListModelBase.h"

#include <QByteArray>
#include <QHash>
#include <QMutexLocker>
#include <QVariant>
#include <QVector>

#include <functional>
#include <type_traits>
#include <utility>

namespace orv {

namespace detail {
template<class T, class = void>
struct HasEqual : std::false_type
{
};
template<class T>
struct HasEqual<T, std::void_t<decltype(std::declval<const T &>() == std::declval<const T &>())>> : std::true_type
{
};
}   // namespace detail

template<class Row>
struct RowRole
{
    int role;
    QByteArray name;
    std::function<QVariant(const Row &)> value;
};

// A role that shows one member of the row as it is.
template<class Row, class T>
std::function<QVariant(const Row &)> field(T Row::*member)
{
    return [member](const Row &row) { return QVariant::fromValue(row.*member); };
}

// The role table every base shares: names, one value, and a row's snapshot of all values.
template<class Row>
class RoleTable
{
public:
    explicit RoleTable(QVector<RowRole<Row>> roles)
        : m_roles(std::move(roles))
    {
        for (const RowRole<Row> &r : m_roles)
            m_numbers.append(r.role);
    }

    QHash<int, QByteArray> names() const
    {
        QHash<int, QByteArray> out;
        for (const RowRole<Row> &r : m_roles)
            out.insert(r.role, r.name);
        return out;
    }

    QVariant value(const Row &row, int role) const
    {
        for (const RowRole<Row> &r : m_roles) {
            if (r.role == role)
                return r.value(row);
        }
        return QVariant();
    }

    detail::RoleValues snapshot(const Row &row) const
    {
        detail::RoleValues values;
        values.reserve(m_roles.size());
        for (const RowRole<Row> &r : m_roles)
            values.append(r.value(row));
        return values;
    }

    // The role numbers, in the order of the table and of a snapshot.
    const QVector<int> &numbers() const { return m_numbers; }

    QVector<int> changed(const Row &before, const Row &after) const
    {
        // A refresh mostly brings rows back as they were: a row type that compares its members
        // passes over an equal row without making a variant of each role value.
        if constexpr (detail::HasEqual<Row>::value) {
            if (before == after)
                return {};
        }
        return detail::changedRoles(snapshot(before), snapshot(after), m_numbers);
    }

private:
    QVector<RowRole<Row>> m_roles;
    QVector<int> m_numbers;
};

// What the three list bases share: rows kept as `Stored` (the row itself, or a pointer to an
// owned row object) and read through the role table.
template<class Row, class Stored>
class TableModel : public ListModelBase
{
public:
    using Role = RowRole<Row>;

    explicit TableModel(QVector<Role> roles, QObject *parent = nullptr)
        : ListModelBase(parent)
        , m_table(std::move(roles))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!isRow(index))
            return QVariant();
        return m_table.value(rowRef(m_rows.at(index.row())), role);
    }

    QHash<int, QByteArray> roleNames() const override { return m_table.names(); }

    const QVector<Stored> &rows() const { return m_rows; }
    bool hasRow(int row) const { return row >= 0 && row < m_rows.size(); }

protected:
    static const Row &rowRef(const Row &row) { return row; }
    static const Row &rowRef(const Row *row) { return *row; }

    QVector<Stored> m_rows;
    RoleTable<Row> m_table;
};

template<class Row>
class RowListModel : public TableModel<Row, Row>
{
    using Base = TableModel<Row, Row>;

public:
    using Base::Base;
    using Base::hasRow;
    using Base::rows;
    // The row at `row`, a default row outside the model.
    Row row(int row) const { return hasRow(row) ? m_rows.at(row) : Row(); }

    // Always a reset.
    void resetRows(QVector<Row> rows)
    {
        this->resetWith([&] { m_rows = std::move(rows); });
    }

    // The same non-zero count: written in place, dataChanged for the changed rows only. Any other
    // count resets; an empty list given to an empty model resets too, unless told `Nothing`.
    void refreshRows(QVector<Row> rows, EmptyToEmpty emptyToEmpty = EmptyToEmpty::Reset)
    {
        QMutexLocker lock(&this->updateMutex());
        if (rows.isEmpty() && m_rows.isEmpty() && emptyToEmpty == EmptyToEmpty::Nothing)
            return;
        if (rows.isEmpty() || rows.size() != m_rows.size()) {
            lock.unlock();
            resetRows(std::move(rows));
            return;
        }
        const QVector<Row> before = std::exchange(m_rows, std::move(rows));
        if (this->lockSpan() == LockSpan::ChangeOnly)
            lock.unlock();
        announceChanges(before);
    }

    // Replaces one row in place; nothing outside the model.
    bool setRow(int row, Row value)
    {
        return updateRow(row, [&value](Row &r) { r = std::move(value); });
    }

    // Changes one row in place through `edit`; nothing outside the model.
    template<class Edit>
    bool updateRow(int row, Edit edit, Notify notify = Notify::Changed)
    {
        if (!hasRow(row))
            return false;
        return updateRows([&](QVector<Row> &rows) { edit(rows[row]); }, notify);
    }

    // Changes the rows in place through `edit` (which must keep their number) and tells the views.
    template<class Edit>
    bool updateRows(Edit edit, Notify notify = Notify::Changed)
    {
        if (notify == Notify::Reset) {
            this->resetWith([&] { edit(m_rows); });
            return true;
        }
        QMutexLocker lock(&this->updateMutex());
        const QVector<Row> before = m_rows;
        edit(m_rows);
        Q_ASSERT(m_rows.size() == before.size());
        if (this->lockSpan() == LockSpan::ChangeOnly)
            lock.unlock();
        announceChanges(before);
        return true;
    }

    // Single choice: `row` becomes the checked one, every other row unchecked. A tap on the checked
    // row keeps it checked. False (and nothing emitted) outside the model.
    bool checkOnly(int row, bool Row::*checked, Notify notify = Notify::Changed)
    {
        if (!hasRow(row))
            return false;
        return updateRows(
            [&](QVector<Row> &rows) {
                for (int i = 0; i < rows.size(); ++i)
                    rows[i].*checked = i == row;
            },
            notify);
    }

    // Multiple choice: flips `selected` of `row`. False (and nothing emitted) outside the model.
    bool toggle(int row, bool Row::*selected, Notify notify = Notify::Changed)
    {
        return updateRow(
            row, [selected](Row &r) { r.*selected = !(r.*selected); }, notify);
    }

    // One row more at the end, or at `row`; a reset, as the lists that add one row are rebuilt.
    void appendRow(Row value) { insertRowAt(m_rows.size(), std::move(value)); }
    bool insertRowAt(int row, Row value)
    {
        if (row < 0 || row > m_rows.size())
            return false;
        QVector<Row> rows = m_rows;
        rows.insert(row, std::move(value));
        resetRows(std::move(rows));
        return true;
    }

    // One row less (a reset); nothing outside the model.
    bool removeRowAt(int row)
    {
        if (!hasRow(row))
            return false;
        QVector<Row> rows = m_rows;
        rows.remove(row);
        resetRows(std::move(rows));
        return true;
    }

    void clear() { resetRows({}); }

protected:
    using Base::m_rows;

private:
    void announceChanges(const QVector<Row> &before)
    {
        QVector<QVector<int>> roles(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            roles[i] = this->m_table.changed(before.at(i), m_rows.at(i));
        this->emitChanged(roles);
    }
};

}   // namespace orv
