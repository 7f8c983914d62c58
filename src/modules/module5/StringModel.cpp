/*
 * Hands a plain list of texts to RowListModel and back; getAll() returns a copy, so changing it
 * leaves the rows alone.
 */
#include "modules/module5/StringModel.h"

StringModel::StringModel(QObject *parent)
    : RowListModel({{NameRole, "name", [](const QString &row) { return QVariant(row); }}}, parent)
{
}

void StringModel::update(const QList<QString> &rows)
{
    resetRows(QVector<QString>(rows.cbegin(), rows.cend()));
}

QList<QString> StringModel::getAll() const
{
    return QList<QString>(rows().cbegin(), rows().cend());
}
