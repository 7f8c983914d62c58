#pragma once

// A list model whose rows are QObjects that own a nested model (a group with its choices, a
// department with its stock lines).
//
//   class TasteGroup : public QObject { ... TasteChoiceModel *selModel() const; };
//   class TasteGroupModel : public orv::ObjectRowModel<TasteGroup> {
//       Q_OBJECT
//   public:
//       enum Roles { NameRole = 1, SelModelRole };
//       explicit TasteGroupModel(QObject *parent = nullptr)
//           : ObjectRowModel({{NameRole, "tagName", [](const TasteGroup &g) { return QVariant(g.name()); }},
//                             {SelModelRole, "selModel", orv::objectRole(&TasteGroup::selModel)}},
//                            parent) {}
//   };
//
// The model owns its rows. Rows that leave it (reset, clear, the model's end) go with
// deleteLater(), so a delegate that still holds a row's nested model never reads a deleted object.

#include "common/RowListModel.h"

#include <QMutexLocker>
#include <QObject>

#include <utility>

namespace orv {

// A role that hands an object the row holds (its nested model) to QML.
template<class RowObject, class Child>
std::function<QVariant(const RowObject &)> objectRole(Child *(RowObject::*getter)() const)
{
    return [getter](const RowObject &row) { return QVariant::fromValue<QObject *>((row.*getter)()); };
}

template<class RowObject>
class ObjectRowModel : public ListModelBase
{
public:
    using Role = RowRole<RowObject>;

    explicit ObjectRowModel(QVector<Role> roles, QObject *parent = nullptr)
        : ListModelBase(parent)
        , m_table(std::move(roles))
    {
    }

    ~ObjectRowModel() override { release(std::exchange(m_rows, {})); }

    ObjectRowModel(const ObjectRowModel &) = delete;
    ObjectRowModel &operator=(const ObjectRowModel &) = delete;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!isRow(index))
            return QVariant();
        return m_table.value(*m_rows.at(index.row()), role);
    }

    QHash<int, QByteArray> roleNames() const override { return m_table.names(); }

    const QVector<RowObject *> &rows() const { return m_rows; }
    bool hasRow(int row) const { return row >= 0 && row < m_rows.size(); }
    // The row at `row`, null outside the model.
    RowObject *row(int row) const { return hasRow(row) ? m_rows.at(row) : nullptr; }

    // Takes the new rows (null ones are dropped) and releases the old ones later: always a reset.
    void resetRows(QVector<RowObject *> rows)
    {
        QMutexLocker lock(&updateMutex());
        rows.removeAll(nullptr);
        for (RowObject *row : qAsConst(rows))
            row->setParent(nullptr);   // owned here, released with deleteLater()
        beginResetModel();
        QVector<RowObject *> old = std::exchange(m_rows, std::move(rows));
        endResetModel();
        release(old);
    }

    void clear() { resetRows({}); }

private:
    void release(const QVector<RowObject *> &rows)
    {
        for (RowObject *row : rows) {
            if (!m_rows.contains(row))
                row->deleteLater();
        }
    }

    RoleTable<RowObject> m_table;
    QVector<RowObject *> m_rows;
};

} // namespace orv
