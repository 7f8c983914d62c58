#pragma once

// A list model over plain row structs: a struct and a role table are the whole model.
//
//   struct StaffRow { QString staffNo; QString name; int state = 0; };
//   class StaffListModel : public orv::RowListModel<StaffRow> {
//       Q_OBJECT
//   public:
//       enum Roles { StaffNoRole = 1, NameRole, StateRole, BusyRole };
//       explicit StaffListModel(QObject *parent = nullptr)
//           : RowListModel({{StaffNoRole, "staffNo", orv::field(&StaffRow::staffNo)},
//                           {NameRole, "name", orv::field(&StaffRow::name)},
//                           {StateRole, "state", orv::field(&StaffRow::state)},
//                           {BusyRole, "busy", [](const StaffRow &r) { return QVariant(r.state == 2); }}},
//                          parent) {}
//   };
//
// roleNames() and data() come from the table (an unknown role or an invalid index gives an empty
// QVariant). setRows() replaces the rows: a reset when the row count changes, otherwise
// dataChanged for exactly the rows and roles whose values changed, so views keep their state.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVector>

#include <functional>
#include <utility>

namespace orv {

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

template<class Row>
class RowListModel : public QAbstractListModel
{
public:
    using Role = RowRole<Row>;

    explicit RowListModel(QVector<Role> roles, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , m_roles(std::move(roles))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return QVariant();
        for (const Role &r : m_roles) {
            if (r.role == role)
                return r.value(m_rows.at(index.row()));
        }
        return QVariant();
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (const Role &r : m_roles)
            names.insert(r.role, r.name);
        return names;
    }

    const QVector<Row> &rows() const { return m_rows; }

    void setRows(QVector<Row> rows)
    {
        if (rows.size() != m_rows.size()) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
            return;
        }
        const QVector<Row> before = std::exchange(m_rows, std::move(rows));
        for (int i = 0; i < m_rows.size(); ++i) {
            QVector<int> changed;
            for (const Role &r : m_roles) {
                if (r.value(before.at(i)) != r.value(m_rows.at(i)))
                    changed.append(r.role);
            }
            if (!changed.isEmpty())
                emit dataChanged(index(i), index(i), changed);
        }
    }

protected:
    QVector<Row> m_rows;

private:
    QVector<Role> m_roles;
};

} // namespace orv
