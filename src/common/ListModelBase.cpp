/*
 * Gives list models a row count that announces itself and a compact way to report changed rows.
 * Inserts, removals, resets and layout changes lead to a comparison with the last announced count,
 * which a model can bypass for resets. emitChanged() joins runs of changed rows into single
 * dataChanged signals.
 */
#include "common/ListModelBase.h"

#include <QSet>

#include <algorithm>

namespace orv {

ListModelBase::ListModelBase(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &ListModelBase::announceCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ListModelBase::announceCount);
    connect(this, &QAbstractItemModel::modelReset, this, &ListModelBase::onReset);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ListModelBase::announceCount);
}

bool ListModelBase::isRow(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && !index.parent().isValid() && index.column() == 0
           && index.row() >= 0 && index.row() < rowCount();
}

void ListModelBase::refresh()
{
    resetWith([] {});
}

void ListModelBase::onReset()
{
    if (!m_countOnEveryReset) {
        announceCount();
        return;
    }
    // Recorded here too, so that the next insert or removal compares with the right number.
    m_announcedCount = rowCount();
    emit countChanged();
}

void ListModelBase::announceCount()
{
    const int now = rowCount();
    if (now == m_announcedCount)
        return;
    m_announcedCount = now;
    emit countChanged();
}

void ListModelBase::emitChanged(const QVector<QVector<int>> &rolesPerRow)
{
    int i = 0;
    const int n = rolesPerRow.size();
    while (i < n) {
        if (rolesPerRow.at(i).isEmpty()) {
            ++i;
            continue;
        }
        // Roles {}, {A}, {B}, {}, {A} send rows 1 to 2 with A and B, then row 4 with A.
        const int first = i;
        QSet<int> roles;
        for (; i < n && !rolesPerRow.at(i).isEmpty(); ++i) {
            for (int role : rolesPerRow.at(i))
                roles.insert(role);
        }
        QVector<int> sorted(roles.begin(), roles.end());
        std::sort(sorted.begin(), sorted.end());
        emit dataChanged(index(first), index(i - 1), sorted);
    }
}

namespace detail {
QVector<int> changedRoles(const RoleValues &before, const RoleValues &after, const QVector<int> &roles)
{
    QVector<int> changed;
    for (int r = 0; r < roles.size(); ++r) {
        // value() past the end gives an invalid QVariant, so a snapshot shorter than the role
        // table is still compared without an out-of-range access.
        if (before.value(r) != after.value(r))
            changed.append(roles.at(r));
    }
    return changed;
}
}   // namespace detail

}   // namespace orv
