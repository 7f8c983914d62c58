/*
 * Exposes work areas to views by role and hands QML one row as a map, read through those same
 * roles.
 */
#include "modules/module2/AreaListModel.h"

AreaListModel::AreaListModel(QObject *parent)
    : RowListModel({{AreaNameRole, "areaName", orv::field(&area_type_struct::areaName)},
                    {AreaIdRole, "areaId", orv::field(&area_type_struct::areaId)}},
                   parent)
{
}

QVariantMap AreaListModel::getMap(int index) const
{
    QVariantMap map;
    // With three rows, indexes 0 to 2 fill the map, while -1 and 3 leave it empty.
    if (index >= 0 && index < rowCount()) {
        const QModelIndex at = this->index(index, 0);
        map.insert(QStringLiteral("areaId"), data(at, AreaIdRole));
        map.insert(QStringLiteral("areaName"), data(at, AreaNameRole));
    }
    return map;
}

void AreaListModel::update(const QList<area_type_struct> &list)
{
    resetRows(list.toVector());
}
