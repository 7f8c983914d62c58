/*
 * Ties the fields of each row struct to a role number and the name QML reads them by; a new field
 * needs an entry here as well.
 */
#include "modules/module7/SelfOrderModels.h"

CardOrderModel::CardOrderModel(QObject *parent)
    : RowListModel({{CardNoRole, "cardNo", orv::field(&card_order_struct::cardNo)},
                    {CreateTimeRole, "createTime", orv::field(&card_order_struct::createTime)}},
                   parent)
{
}

CardTypeModel::CardTypeModel(QObject *parent)
    : RowListModel({{TypeNameRole, "typeName", orv::field(&card_type_struct::typeName)},
                    {SumNumRole, "sumNum", orv::field(&card_type_struct::sumNum)}},
                   parent)
{
}
