/*
 * Declares a view model whose init() supplies the ids and lists that assess() and assessAll() then
 * work on, both through the private send().
 */
#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "modules/module4/AssessModels.h"
#include "serializer/OrvProperty.h"

#include <QJsonArray>

// The guest's ratings of the unrated service orders on a hand card, each sent as it is picked.
class ServiceEvalVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_MODEL(AssessInfoModel, pAssessModel)
    ORV_MODEL(AssessOrderModel, pAssessOrderModel)

public:
    Q_INVOKABLE explicit ServiceEvalVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &cardId, const QString &staffId, const QList<assess_info_struct> &infoList,
                          const QList<assess_order_struct> &orderList);
    // index is the row of pAssess to tick once the rating is sent; a null pAssess only skips the
    // tick.
    Q_INVOKABLE void assess(int index, const QString &assessId, const QString &orderId, AssessInfoModel *pAssess);
    Q_INVOKABLE bool assessAll(const QString &assessId);

private:
    bool send(const QJsonArray &marks);

    QString m_cardId;
    QString m_staffId;
    orv::CardListening m_cards;
};
