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
class ObjectRowModel : public TableModel<RowObject, RowObject *>
{
    using Base = TableModel<RowObject, RowObject *>;

public:
    using Role = RowRole<RowObject>;
    using Base::hasRow;
    using Base::rows;

    explicit ObjectRowModel(QVector<Role> roles, QObject *parent = nullptr)
        : Base(std::move(roles), parent)
    {
    }

    ~ObjectRowModel() override { release(std::exchange(m_rows, {})); }

    ObjectRowModel(const ObjectRowModel &) = delete;
    ObjectRowModel &operator=(const ObjectRowModel &) = delete;

    // The row at `row`, null outside the model.
    RowObject *row(int row) const { return hasRow(row) ? m_rows.at(row) : nullptr; }

    // Takes the new rows (null ones are dropped) and releases the old ones later: always a reset.
    void resetRows(QVector<RowObject *> rows)
    {
        rows.removeAll(nullptr);
        for (RowObject *row : qAsConst(rows))
            row->setParent(nullptr);   // owned here, released with deleteLater()
        QVector<RowObject *> old;
        this->resetWith([&] { old = std::exchange(m_rows, std::move(rows)); });
        release(old);
    }

    void clear() { resetRows({}); }

private:
    using Base::m_rows;
    using Base::m_table;
    void release(const QVector<RowObject *> &rows)
    {
        for (RowObject *row : rows) {
            if (!m_rows.contains(row))
                row->deleteLater();
        }
    }
};

}   // namespace orv
