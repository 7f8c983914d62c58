/*
 * Turns the server's taste groups into two nested list models, one row per group with its own
 * model of choices inside. Filling the outer model builds fresh group rows and fills their inner
 * models, with every choice unselected. Touches then change only the checked flags of the inner
 * rows, which are read back as JSON.
 */
#include "dialogs/TasteModels.h"

#include "dto/orders/ItemRecords.h"

#include <QJsonObject>

using SelRow = tag_sel_struct;

TasteSelModel::TasteSelModel(QObject *parent)
    : RowListModel({{TagNameRole, "tagName", orv::field(&SelRow::name)},
                    {CheckedRole, "checked", orv::field(&SelRow::checked)},
                    {TagIdRole, "tagId", orv::field(&SelRow::code)}},
                   parent)
{
}

void TasteSelModel::update(const Array<TasteSelDto *> &list)
{
    QVector<SelRow> rows;
    for (const TasteSelDto *sel : list)
        if (sel)
            rows.append({sel->name(), sel->code(), false});
    resetRows(std::move(rows));
}

void TasteSelModel::onChecked(int index, bool mulFlg)
{
    updateRow(
        index,
        [&](SelRow &touched) {
            // Worked out before the loop and stored after it, so clearing all rows cannot undo the
            // new selection. With A checked and mulFlg false, touching B clears A, then checks B;
            // touching B again only unchecks it.
            const bool check = !touched.checked;
            if (check && !mulFlg) {
                for (SelRow &row : m_rows)
                    row.checked = false;
            }
            touched.checked = check;
        },
        orv::Notify::Reset);
}

QJsonArray TasteSelModel::getCheckedSel() const
{
    QJsonArray out;
    // Follows row order, not the order of touches; without a selection the array stays empty.
    for (const SelRow &row : rows())
        if (row.checked)
            out.append(QJsonObject{{QStringLiteral("code"), row.code}, {QStringLiteral("name"), row.name}});
    return out;
}

TasteTagData::TasteTagData(QObject *parent)
    : QObject(parent)
{
    // Created without a parent, so the destructor has to release it.
    m_selModel = new TasteSelModel;
}

TasteTagData::~TasteTagData()
{
    if (m_selModel)
        m_selModel->deleteLater();
}

TasteTagModel::TasteTagModel(QObject *parent)
    : ObjectRowModel({{TagNameRole, "tagName", [](const TasteTagData &g) { return QVariant(g.name()); }},
                      {TagIdRole, "tagId", [](const TasteTagData &g) { return QVariant(g.code()); }},
                      {SelModelRole, "selModel", orv::objectRole(&TasteTagData::selModel)},
                      {MulFlgRole, "mulFlg", [](const TasteTagData &g) { return QVariant(g.mulFlg()); }}},
                     parent)
{
}

void TasteTagModel::update(const Array<TasteTagDto *> &list)
{
    QVector<TasteTagData *> rows;
    for (const TasteTagDto *tag : list) {
        if (!tag)
            continue;
        auto *row = new TasteTagData;
        row->setCode(tag->code());
        row->setName(tag->name());
        // Any non-zero value, such as 2, allows several choices.
        row->setMulFlg(tag->mulFlg() != 0);
        row->selModel()->update(tag->sels());
        rows.append(row);
    }
    resetRows(std::move(rows));
}
