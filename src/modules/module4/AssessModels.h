#pragma once

#include "common/ObjectRowModel.h"
#include "common/RowListModel.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// A rating option as the evaluation dialog shows it.
struct assess_info_struct
{
    QString assessId;
    QString assessName;
    bool isChecked = false;
};

// A service order to rate, with the options offered for it.
struct assess_order_struct
{
    QString orderId;
    QString itemName;
    int num = 0;
    QList<assess_info_struct> assessInfo;
};

Q_DECLARE_METATYPE(assess_info_struct)
Q_DECLARE_METATYPE(assess_order_struct)

// The rating options; one of them is marked once its rating went through.
class AssessInfoModel : public orv::RowListModel<assess_info_struct>
{
    Q_OBJECT

public:
    enum Roles { AssessIdRole = 1, AssessNameRole, IsCheckedRole };

    explicit AssessInfoModel(QObject *parent = nullptr);

    void update(const QList<assess_info_struct> &list)
    {
        resetRows(QVector<assess_info_struct>(list.begin(), list.end()));
    }
    // Row `index` becomes the marked one; nothing outside the model.
    void onChecked(int index) { checkOnly(index, &assess_info_struct::isChecked); }
    QList<assess_info_struct> getAll() const { return QList<assess_info_struct>(rows().begin(), rows().end()); }
};

// One order row of the evaluation dialog, owning the options offered for it.
class AssessOrderVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, orderId, setOrderId)
    ORV_PROPERTY(int, num, setNum)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_MODEL(AssessInfoModel, pAssessModel)

public:
    explicit AssessOrderVm(QObject *parent = nullptr);
};

class AssessOrderModel : public orv::ObjectRowModel<AssessOrderVm>
{
    Q_OBJECT

public:
    enum Roles { ItemNameRole = 1, OrderIdRole, NumRole, AssessInfoRole };

    explicit AssessOrderModel(QObject *parent = nullptr);

    void update(const QList<assess_order_struct> &list);
    QList<AssessOrderVm *> getAll() const { return QList<AssessOrderVm *>(rows().begin(), rows().end()); }
};

namespace orv {
// The row lists pass through QML (signal to dialog parameters to init) unchanged.
void registerAssessTypes();

// The rows of a variant list that hold a T; others are left out.
template<class T>
QList<T> fromVariantList(const QVariantList &list)
{
    QList<T> rows;
    for (const QVariant &v : list) {
        if (v.canConvert<T>())
            rows.append(v.value<T>());
    }
    return rows;
}
}
