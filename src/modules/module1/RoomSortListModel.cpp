/*
 * Turns the server's room groups into bands, each pairing a name with its own tile model. A reload
 * either rebuilds the bands or writes into the existing ones, depending on the group count.
 */
#include "modules/module1/RoomSortListModel.h"

RoomSortVm::RoomSortVm(QObject *parent)
    : QObject(parent)
    , m_ownModel(new RoomListModel)
{
    setPRoomModel(m_ownModel);
}

RoomSortVm::~RoomSortVm()
{
    // Deletes the model made in the constructor, not whatever pRoomModel holds by now.
    m_ownModel->deleteLater();
}

RoomSortListModel::RoomSortListModel(QObject *parent)
    : ObjectRowModel({{TypeNameRole, "typeName", [](const RoomSortVm &band) { return QVariant(band.typeName()); }},
                      {RoomListRole, "roomList", orv::objectRole(&RoomSortVm::pRoomModel)}},
                     parent)
{
}

void RoomSortListModel::update(const QList<RoomSortDto *> &list)
{
    QMutexLocker lock(&updateMutex());
    QList<const RoomSortDto *> groups;
    for (const RoomSortDto *group : list) {
        if (group)
            groups.append(group);
    }
    // Null entries are already dropped: three bands and a list of four with one null refresh in
    // place, four real groups rebuild.
    if (groups.isEmpty() || groups.size() != rows().size()) {
        QVector<RoomSortVm *> bands;
        for (const RoomSortDto *group : groups) {
            auto *band = new RoomSortVm;
            band->setTypeName(group->name());
            band->pRoomModel()->update(group->roomList());
            bands.append(band);
        }
        resetRows(bands);
        return;
    }
    // One role list per band; it stays empty where the name is unchanged, since tiles refresh
    // inside the band's same model.
    QVector<QVector<int>> changed(groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        RoomSortVm *band = rows().at(i);
        if (band->typeName() != groups.at(i)->name()) {
            band->setTypeName(groups.at(i)->name());
            changed[i] = {TypeNameRole};
        }
        band->pRoomModel()->update(groups.at(i)->roomList());
    }
    emitChanged(changed);
}

QList<RoomSortVm *> RoomSortListModel::getAll() const
{
    return QList<RoomSortVm *>(rows().begin(), rows().end());
}
