#include "dialogs/TasteModels.h"

#include "dto/orders/ItemRecords.h"

#include <QJsonObject>

TasteSelModel::TasteSelModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TasteSelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant TasteSelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const tag_sel_struct &row = m_rows.at(index.row());
    switch (role) {
    case TagNameRole:
        return row.name;
    case CheckedRole:
        return row.checked;
    case TagIdRole:
        return row.code;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> TasteSelModel::roleNames() const
{
    return {{TagNameRole, "tagName"}, {CheckedRole, "checked"}, {TagIdRole, "tagId"}};
}

void TasteSelModel::update(const Array<TasteSelDto *> &list)
{
    beginResetModel();
    m_rows.clear();
    for (const TasteSelDto *sel : list)
        if (sel)
            m_rows.append({sel->name(), sel->code(), false});
    endResetModel();
}

void TasteSelModel::onChecked(int index, bool mulFlg)
{
    if (index < 0 || index >= m_rows.size())
        return;
    beginResetModel();
    if (m_rows[index].checked) {
        m_rows[index].checked = false;
    } else {
        if (!mulFlg)
            for (tag_sel_struct &row : m_rows)
                row.checked = false;
        m_rows[index].checked = true;
    }
    endResetModel();
}

QJsonArray TasteSelModel::getCheckedSel() const
{
    QJsonArray out;
    for (const tag_sel_struct &row : m_rows)
        if (row.checked)
            out.append(QJsonObject{{QStringLiteral("code"), row.code}, {QStringLiteral("name"), row.name}});
    return out;
}

TasteTagData::TasteTagData(QObject *parent)
    : QObject(parent)
{
    m_selModel = new TasteSelModel;
}

TasteTagData::~TasteTagData()
{
    if (m_selModel)
        m_selModel->deleteLater();
}

TasteTagModel::TasteTagModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

TasteTagModel::~TasteTagModel()
{
    qDeleteAll(m_rows);
}

int TasteTagModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant TasteTagModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const TasteTagData *row = m_rows.at(index.row());
    switch (role) {
    case TagNameRole:
        return row->name();
    case TagIdRole:
        return row->code();
    case SelModelRole:
        return QVariant::fromValue<QObject *>(row->selModel());
    case MulFlgRole:
        return row->mulFlg();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> TasteTagModel::roleNames() const
{
    return {
        {TagNameRole, "tagName"}, {TagIdRole, "tagId"}, {SelModelRole, "selModel"}, {MulFlgRole, "mulFlg"}};
}

void TasteTagModel::update(const Array<TasteTagDto *> &list)
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const TasteTagDto *tag : list) {
        if (!tag)
            continue;
        auto *row = new TasteTagData;
        row->setCode(tag->code());
        row->setName(tag->name());
        row->setMulFlg(tag->mulFlg() != 0);
        row->selModel()->update(tag->sels());
        m_rows.append(row);
    }
    endResetModel();
}
