#pragma once

#include "common/RowListModel.h"
#include "dto/system/ModAuthDto.h"

#include <QString>
#include <QVector>

// One tile of the main page's function menu.
struct Func_Menu_struct
{
    QString name;      // caption, from ModAuthDto::authName
    QString funcVal;   // function code, from ModAuthDto::funcVal
};

// The main page's function menu (GlobalConfig::funcMenu). Copies what it shows: it keeps no
// reference to the records it was built from. Icon and colours follow from the function code.
class FuncMenuModel : public orv::RowListModel<Func_Menu_struct>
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

    QVector<Func_Menu_struct> getAll() const { return rows(); }
};
