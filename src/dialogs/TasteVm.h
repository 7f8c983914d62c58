#pragma once

#include "dialogs/TasteModels.h"
#include "serializer/OrvProperty.h"

#include <QVariant>

// The taste dialog's view model: fetches an item's taste groups and collects the selection.
class TasteVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(TasteTagModel, tasteTagModel)

public:
    Q_INVOKABLE explicit TasteVm(QObject *parent = nullptr);

    Q_INVOKABLE void getTasteApi(const QString &itemId);
    // [{"code": group, "tags": [{"code", "name"}, ...]}, ...] for the groups with a selection.
    Q_INVOKABLE QVariant getCheckedSel() const;
};
