#pragma once

// (first row, last row, roles) of every dataChanged a spy heard, for comparing with a table row.
#include <QList>
#include <QModelIndex>
#include <QSignalSpy>
#include <QVariant>
#include <QVector>

namespace orvtest {

using Changes = QList<QVariantList>;

inline Changes dataChanges(const QSignalSpy &spy)
{
    Changes out;
    for (const QList<QVariant> &args : spy) {
        QVariantList roles;
        for (int role : args.at(2).value<QVector<int>>())
            roles.append(role);
        out.append({args.at(0).toModelIndex().row(), args.at(1).toModelIndex().row(), roles});
    }
    return out;
}

}   // namespace orvtest
