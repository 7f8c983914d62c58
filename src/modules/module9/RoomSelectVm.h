#pragma once

#include "modules/module1/RoomListModel.h"
#include "serializer/OrvProperty.h"

#include <QObject>

// The room choice of a RuvaZ5 call: every room of the venue, unfiltered, as tiles.
class RoomSelectVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(RoomListModel, roomList)

public:
    Q_INVOKABLE explicit RoomSelectVm(QObject *parent = nullptr);

    // Loads the rooms; a failure shows its message and leaves the list as it was.
    Q_INVOKABLE void init();
};
