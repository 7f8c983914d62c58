/*
 * Row types and list models for the self-service entry screen: the view model builds a full list
 * of structs and update() hands it over as the new rows.
 */
#pragma once

#include "common/RowListModel.h"

#include <QList>
#include <QString>

// One self-service entry recorded at this terminal.
struct card_order_struct
{
    QString cardNo;
    QString createTime;
};

// Portions given out for one card type.
struct card_type_struct
{
    QString typeName;
    // A row built without a count holds 0 instead of an undefined value.
    int sumNum = 0;
};

class CardOrderModel : public orv::RowListModel<card_order_struct>
{
    Q_OBJECT

public:
    enum Roles { CardNoRole = 1, CreateTimeRole };
    explicit CardOrderModel(QObject *parent = nullptr);
    // Takes the complete list, not additions: rows missing from it are meant to go.
    void update(const QList<card_order_struct> &list) { resetRows(QVector<card_order_struct>(list.begin(), list.end())); }
};

class CardTypeModel : public orv::RowListModel<card_type_struct>
{
    Q_OBJECT

public:
    enum Roles { TypeNameRole = 1, SumNumRole };
    explicit CardTypeModel(QObject *parent = nullptr);
    void update(const QList<card_type_struct> &list) { resetRows(QVector<card_type_struct>(list.begin(), list.end())); }
};
