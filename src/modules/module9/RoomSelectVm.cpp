/*
 * Asks the server for the rooms with an empty request and, given a result, hands its records to
 * the tile model.
 */
#include "modules/module9/RoomSelectVm.h"

#include "app/Ask.h"
#include "services/Bba01Service.h"

RoomSelectVm::RoomSelectVm(QObject *parent)
    : QObject(parent)
{
}

void RoomSelectVm::init()
{
    const auto res = orv::ask(
        this, [] { return Bba01Service::getInstance()->getRoomList(QJsonObject()); },
        orv::AskOptions().requireData());
    if (res)
        roomList()->update(res->data());
}
