#pragma once

// The non-template base of the list models: moc cannot read templates, so the property `count`,
// its signal and the update lock live here.
//
//   class HandCardModel : public orv::RowListModel<HandCardRow> { Q_OBJECT ... };
//   // QML: Text { text: vm.pCardModel.count }
//
// countChanged is emitted whenever the number of rows differs from the last one announced (after
// inserts, removals and resets), or after every reset for a model that asks for it. The update
// operations of the bases hold updateMutex() from the change to the last notification, unless the
// model says LockSpan::ChangeOnly (then only around the change, released before the views hear of
// it); it is recursive, so a slot that calls back into the model on the same thread does not lock
// itself out.

#include <QAbstractListModel>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QVector>

namespace orv {

// How a list operation tells its views: dataChanged over the rows and roles that changed, or
// a reset where the screen rebuilds its delegates.
enum class Notify {
    Changed,
    Reset,
};

// How long an update holds the model's mutex: across its notifications, or only while the rows
// change (the views are told after it is released).
enum class LockSpan {
    AcrossSignals,
    ChangeOnly,
};

// What refreshRows does with an empty list given to an empty model: a reset, or nothing at all.
enum class EmptyToEmpty {
    Reset,
    Nothing,
};

class ListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit ListModelBase(QObject *parent = nullptr);

    int count() const { return rowCount(); }

    QRecursiveMutex &updateMutex() const { return m_mutex; }
    LockSpan lockSpan() const { return m_lockSpan; }

    // Makes the views read every row again: a reset that changes nothing.
    void refresh();

signals:
    void countChanged();

protected:
    // True for an index of this model's own rows (top level, first column, row < rowCount()).
    // Quiet: a view reads past the end while a list shrinks, and that is no fault to log.
    bool isRow(const QModelIndex &index) const;

    void setLockSpan(LockSpan span) { m_lockSpan = span; }
    // countChanged after every reset, whether or not the number of rows changed.
    void setCountOnEveryReset(bool on) { m_countOnEveryReset = on; }

    // Runs `change` under the mutex between beginResetModel and endResetModel, holding the mutex
    // as lockSpan() says.
    template<class Change>
    void resetWith(Change change)
    {
        if (m_lockSpan == LockSpan::ChangeOnly) {
            beginResetModel();
            {
                QMutexLocker lock(&m_mutex);
                change();
            }
            endResetModel();
            return;
        }
        QMutexLocker lock(&m_mutex);
        beginResetModel();
        change();
        endResetModel();
    }

    // rolesPerRow[i]: the roles that changed in row i, empty when the row did not change.
    // Neighbouring changed rows go out as one dataChanged over their range with the union of
    // their roles; nothing goes out when no row changed.
    void emitChanged(const QVector<QVector<int>> &rolesPerRow);

private:
    void announceCount();
    void onReset();

    int m_announcedCount = 0;
    bool m_countOnEveryReset = false;
    LockSpan m_lockSpan = LockSpan::AcrossSignals;
    mutable QRecursiveMutex m_mutex;
};

namespace detail {
// The values of every role of one row, in the order of the role table.
using RoleValues = QVector<QVariant>;

// The roles whose values differ between two snapshots of one row.
QVector<int> changedRoles(const RoleValues &before, const RoleValues &after, const QVector<int> &roles);
}   // namespace detail

}   // namespace orv
