/*
 * Ties each field of menu_struct to a role and the name views read it by, as a table handed to the
 * base model.
 */
#include "modules/module1/MenuModel.h"

MenuModel::MenuModel(QObject *parent)
    : RowListModel({{CodeRole, "code", orv::field(&menu_struct::code)},
                    {NameRole, "name", orv::field(&menu_struct::name)},
                    {BackColorRole, "backColor", orv::field(&menu_struct::backColor)},
                    {ForeColorRole, "foreColor", orv::field(&menu_struct::foreColor)},
                    {IsCheckedRole, "isChecked", orv::field(&menu_struct::isChecked)}},
                   parent)
{
}
