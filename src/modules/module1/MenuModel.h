#pragma once

#include "common/RowListModel.h"

#include <QList>
#include <QString>

// One action button of the room dialogs; the dialog dispatches on `code`.
struct menu_struct
{
    QString code;
    QString name;
    QString backColor;
    QString foreColor;
    bool isChecked = false;
};

// The action buttons of the open-room and room-detail dialogs.
class MenuModel : public orv::RowListModel<menu_struct>
{
    Q_OBJECT

public:
    enum Roles { CodeRole = 1, NameRole, BackColorRole, ForeColorRole, IsCheckedRole };

    explicit MenuModel(QObject *parent = nullptr);

    // Always a reset, also for an empty list.
    void update(const QList<menu_struct> &list) { resetRows(list.toVector()); }
};
