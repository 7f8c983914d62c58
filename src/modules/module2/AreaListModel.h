#pragma once

#include "common/RowListModel.h"
#include "net/AreaTypeStruct.h"

#include <QList>
#include <QVariantMap>
#include <QVector>

// Work areas (departments), each a code and a name: the departments in which a chosen item may be
// booked, or the operator's own work areas. QML hands the model to the work-area dialog.
class AreaListModel : public orv::RowListModel<area_type_struct>
{
    Q_OBJECT

public:
    enum Roles { AreaNameRole = 1, AreaIdRole };

    explicit AreaListModel(QObject *parent = nullptr);

    // {"areaId", "areaName"} of the row; an empty map outside the model.
    Q_INVOKABLE QVariantMap getMap(int index) const;
    // The live rows; views see what is appended after refresh().
    QVector<area_type_struct> &get() { return m_rows; }
    // Always a reset.
    void update(const QList<area_type_struct> &list);
};
