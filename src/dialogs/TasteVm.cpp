#include "dialogs/TasteVm.h"

#include "common/MyMessage.h"
#include "dto/orders/ItemRecords.h"
#include "net/ApiCall.h"
#include "services/Bca01Service.h"

#include <QJsonObject>
#include <QPointer>

TasteVm::TasteVm(QObject *parent)
    : QObject(parent)
{
    m_tasteTagModel = new TasteTagModel;
}

TasteVm::~TasteVm()
{
    if (m_tasteTagModel)
        m_tasteTagModel->deleteLater();
}

void TasteVm::getTasteApi(const QString &itemId)
{
    QPointer<TasteVm> self(this);
    orv::ResultPtr<GetTagList> res(
        Bca01Service::getInstance()->getTagList(QJsonObject{{QStringLiteral("itemCode"), itemId}}));
    if (!self)
        return;
    if (res->code() != orv::ResultCode::Ok) {
        MyMessage::getInstance()->showMessage(res->msg(), 2);
        return;
    }
    const Array<TasteTagDto *> groups = res->data();
    if (!groups.isEmpty())
        m_tasteTagModel->update(groups);
}

QVariant TasteVm::getCheckedSel() const
{
    QJsonArray out;
    for (const TasteTagData *group : m_tasteTagModel->getData()) {
        const QJsonArray tags = group->selModel()->getCheckedSel();
        if (!tags.isEmpty())
            out.append(QJsonObject{{QStringLiteral("code"), group->code()}, {QStringLiteral("tags"), tags}});
    }
    return QVariant(out);
}
