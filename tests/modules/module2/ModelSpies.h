#pragma once

// Tells a model's resets from its in-place changes.

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QVector>

namespace m2test {

struct ModelSpies
{
    explicit ModelSpies(QAbstractItemModel *model)
        : resets(model, &QAbstractItemModel::modelReset)
        , changes(model, &QAbstractItemModel::dataChanged)
    {
    }
    void clear()
    {
        resets.clear();
        changes.clear();
    }
    // (first row, last row) of the n-th dataChanged.
    QPair<int, int> range(int n) const
    {
        return {changes.at(n).at(0).toModelIndex().row(), changes.at(n).at(1).toModelIndex().row()};
    }
    QVector<int> roles(int n) const { return changes.at(n).at(2).value<QVector<int>>(); }

    QSignalSpy resets;
    QSignalSpy changes;
};

} // namespace m2test
