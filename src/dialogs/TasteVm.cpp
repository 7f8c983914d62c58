/*
 * Loads the taste groups of one item into the model and gathers the checked choices per group from
 * that same model, so a selection lasts only until the next successful load.
 */
#include "dialogs/TasteVm.h"

#include "app/Ask.h"
#include "dto/orders/ItemRecords.h"
#include "services/Bca01Service.h"

#include <QJsonObject>

TasteVm::TasteVm(QObject *parent)
    : QObject(parent)
{
}

void TasteVm::getTasteApi(const QString &itemId)
{
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getTagList(QJsonObject{{QStringLiteral("itemCode"), itemId}}); });
    // A failed or empty reply leaves the earlier groups and their selection in place.
    if (res && !res->data().isEmpty())
        tasteTagModel()->update(res->data());
}

QVariant TasteVm::getCheckedSel() const
{
    QJsonArray out;
    for (const TasteTagData *group : tasteTagModel()->getData()) {
        const QJsonArray tags = group->selModel()->getCheckedSel();
        if (!tags.isEmpty())
            out.append(QJsonObject{{QStringLiteral("code"), group->code()}, {QStringLiteral("tags"), tags}});
    }
    return QVariant(out);
}
