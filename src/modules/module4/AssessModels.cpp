/*
 * Builds the two-level list of the assessment page: order rows, each holding its own model of
 * assessment choices. update() turns plain structs into row objects, since a nested model has to
 * be exposed to QML as an object. registerAssessTypes() makes the same structs known to the
 * meta-type system, so lists of them can travel through signals and come back from QML.
 */
#include "modules/module4/AssessModels.h"

AssessInfoModel::AssessInfoModel(QObject *parent)
    : RowListModel({{AssessIdRole, "assessId", orv::field(&assess_info_struct::assessId)},
                    {AssessNameRole, "assessName", orv::field(&assess_info_struct::assessName)},
                    {IsCheckedRole, "isChecked", orv::field(&assess_info_struct::isChecked)}},
                   parent)
{
}

AssessOrderVm::AssessOrderVm(QObject *parent)
    : QObject(parent)
{
}

AssessOrderModel::AssessOrderModel(QObject *parent)
    : ObjectRowModel({{ItemNameRole, "itemName", [](const AssessOrderVm &r) { return QVariant(r.itemName()); }},
                      {OrderIdRole, "orderId", [](const AssessOrderVm &r) { return QVariant(r.orderId()); }},
                      {NumRole, "num", [](const AssessOrderVm &r) { return QVariant(r.num()); }},
                      {AssessInfoRole, "assessInfo", orv::objectRole(&AssessOrderVm::pAssessModel)}},
                     parent)
{
}

// Every row is filled completely, nested choices included, before resetRows() shows the new set,
// so views don't meet half-built rows.
void AssessOrderModel::update(const QList<assess_order_struct> &list)
{
    QVector<AssessOrderVm *> rows;
    rows.reserve(list.size());
    for (const assess_order_struct &entry : list) {
        auto *row = new AssessOrderVm;
        row->setItemName(entry.itemName);
        row->setNum(entry.num);
        row->setOrderId(entry.orderId);
        row->pAssessModel()->update(entry.assessInfo);
        rows.append(row);
    }
    resetRows(std::move(rows));
}

void orv::registerAssessTypes()
{
    qRegisterMetaType<assess_info_struct>("assess_info_struct");
    qRegisterMetaType<assess_order_struct>("assess_order_struct");
    qRegisterMetaType<QList<assess_info_struct>>("QList<assess_info_struct>");
    qRegisterMetaType<QList<assess_order_struct>>("QList<assess_order_struct>");
    // QML holds the lists of assessSignal as arrays and hands them back to init() as variant
    // lists: each entry is still the row it was.
    static const bool converters = [] {
        QMetaType::registerConverter<QVariantList, QList<assess_info_struct>>(&orv::fromVariantList<assess_info_struct>);
        QMetaType::registerConverter<QVariantList, QList<assess_order_struct>>(&orv::fromVariantList<assess_order_struct>);
        return true;
    }();
    Q_UNUSED(converters)
}
