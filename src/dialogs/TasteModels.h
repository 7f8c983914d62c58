#pragma once

#include "serializer/Array.h"
#include "serializer/OrvProperty.h"

#include "common/ObjectRowModel.h"
#include "common/RowListModel.h"

#include <QJsonArray>
#include <QVector>

class TasteSelDto;
class TasteTagDto;

// One taste choice of a group.
struct tag_sel_struct
{
    QString name;
    QString code;
    bool checked = false;
};

// The choices of one taste group. Every touch resets the model (the group's tiles rebuild).
class TasteSelModel : public orv::RowListModel<tag_sel_struct>
{
    Q_OBJECT

public:
    enum Roles { TagNameRole = 1, CheckedRole, TagIdRole };

    explicit TasteSelModel(QObject *parent = nullptr);

    Q_INVOKABLE void update(const Array<TasteSelDto *> &list);
    // A touch on the choice at index: unselects a selected choice; otherwise selects it, after
    // unselecting the others when the group allows only one.
    Q_INVOKABLE void onChecked(int index, bool mulFlg);
    QJsonArray getCheckedSel() const;
};

// One taste group with its choices.
class TasteTagData : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(bool, mulFlg, setMulFlg)
    ORV_PROPERTY(TasteSelModel *, selModel, setSelModel)

public:
    explicit TasteTagData(QObject *parent = nullptr);
    ~TasteTagData() override;
};

// The taste groups of one item, in the server's order. Owns its rows.
class TasteTagModel : public orv::ObjectRowModel<TasteTagData>
{
    Q_OBJECT

public:
    enum Roles { TagNameRole = 1, TagIdRole, SelModelRole, MulFlgRole };

    explicit TasteTagModel(QObject *parent = nullptr);

    void update(const Array<TasteTagDto *> &list);
    QVector<TasteTagData *> getData() const { return rows(); }
};
