#pragma once

#include "common/RowListModel.h"

#include <QList>
#include <QString>

// One list of texts for a combo box (role 1, "name"); always replaced whole.
class StringModel : public orv::RowListModel<QString>
{
    Q_OBJECT

public:
    enum Roles { NameRole = 1 };

    explicit StringModel(QObject *parent = nullptr);

    // Replaces every row, as one reset.
    void update(const QList<QString> &rows);
    QList<QString> getAll() const;
};
