#pragma once

#include <QString>

// One work area (department) of the logged-in operator: the row type of
// GlobalConfig::workAreaList() and of the work-area lists of the stock and sales screens.
struct area_type_struct
{
    QString areaId;   // the department's code, also used as its id
    QString areaName;
};
