#pragma once

#include "common/RowListModel.h"
#include "modules/module1/RoomPageVm.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QObject>
#include <QString>

class RoomDetailDto;

// One kind of call with how many staff to call.
struct call_struct
{
    QString callId;   // sent as "contId"
    QString callName;
    int num = 0;
};

// The call list of the room-call page. A count change tells the views with one dataChanged over
// all rows, also when the count stayed (a minus at 0).
class RoomCallModel : public orv::RowListModel<call_struct>
{
    Q_OBJECT

public:
    enum Roles { CallIdRole = 1, CallNameRole, NumRole };

    explicit RoomCallModel(QObject *parent = nullptr);

    Q_INVOKABLE void add(int index);
    Q_INVOKABLE void sub(int index);
    void setNum(int index, int value);
    QList<call_struct> getAll() const { return QList<call_struct>(rows().begin(), rows().end()); }
    void upate(const QList<call_struct> &list) { resetRows(list.toVector()); }

private:
    template<class Change>
    void changeNum(int index, Change change);
};

// The room-call page: one staff call per kind with a count above 0. No menu leads to the page
// and nothing fills its list or names its room; it works once both are supplied.
class RoomCallVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(RoomCallModel, pRoomCallModel)

public:
    Q_INVOKABLE explicit RoomCallVm(QObject *parent = nullptr);

    // Takes the room's detail and, as the page stands, uses nothing of it.
    Q_INVOKABLE void init(RoomDetailDto *dto);
    Q_INVOKABLE bool save();

private:
    QString m_roomId;   // sent as "roomId"; nothing sets it yet
};
