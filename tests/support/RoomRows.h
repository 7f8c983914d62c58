#pragma once

// The rooms of a board's list model, read as the delegates read them.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QString>

namespace orvtest {

// The text of `role` in the row of room `roomNo`; empty when the list does not hold the room.
inline QString roomText(const QAbstractItemModel *model, const QString &roomNo, const QByteArray &role)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->data(model->index(i, 0), roles.key("roomNo")).toString() == roomNo)
            return model->data(model->index(i, 0), roles.key(role)).toString();
    }
    return QString();
}

}   // namespace orvtest
