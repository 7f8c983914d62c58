#include "modules/module5/StringModel.h"

StringModel::StringModel(QObject *parent)
    : RowListModel({{NameRole, "name", [](const QString &row) { return QVariant(row); }}}, parent)
{
}

void StringModel::update(const QList<QString> &rows)
{
    beginResetModel();
    m_rows = QVector<QString>(rows.cbegin(), rows.cend());
    endResetModel();
}

QList<QString> StringModel::getAll() const
{
    return QList<QString>(m_rows.cbegin(), m_rows.cend());
}
