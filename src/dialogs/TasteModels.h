#pragma once

#include "serializer/Array.h"
#include "serializer/OrvProperty.h"

#include <QAbstractListModel>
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
class TasteSelModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { TagNameRole = 1, CheckedRole, TagIdRole };

    explicit TasteSelModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void update(const Array<TasteSelDto *> &list);
    // A touch on the choice at index: unselects a selected choice; otherwise selects it, after
    // unselecting the others when the group allows only one.
    Q_INVOKABLE void onChecked(int index, bool mulFlg);
    QJsonArray getCheckedSel() const;

private:
    QVector<tag_sel_struct> m_rows;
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
class TasteTagModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { TagNameRole = 1, TagIdRole, SelModelRole, MulFlgRole };

    explicit TasteTagModel(QObject *parent = nullptr);
    ~TasteTagModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const Array<TasteTagDto *> &list);
    QVector<TasteTagData *> getData() const { return m_rows; }

private:
    QVector<TasteTagData *> m_rows;
};
