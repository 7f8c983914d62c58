#pragma once

#include "dto/system/ModAuthDto.h"

#include <QAbstractListModel>
#include <QString>
#include <QVector>

// One tile of the main page's function menu.
struct Func_Menu_struct
{
    QString name;    // caption, from ModAuthDto::authName
    QString funcVal; // function code, from ModAuthDto::funcVal
};

// The main page's function menu (GlobalConfig::funcMenu). Copies what it shows: it keeps no
// reference to the records it was built from.
class FuncMenuModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        NameRole = 1,
        FuncValRole,
        IconRole,
        FromColorRole,
        ToColorRole,
        IconColorRole,
    };

    explicit FuncMenuModel(QObject *parent = nullptr);
    explicit FuncMenuModel(const Array<ModAuthDto *> &list);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVector<Func_Menu_struct> getAll() const;

private:
    QVector<Func_Menu_struct> m_rows;
};
