#include "modules/module1/RoomCallVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "services/Caa04Service.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>

RoomCallModel::RoomCallModel(QObject *parent)
    : RowListModel({{CallIdRole, "callId", orv::field(&call_struct::callId)},
                    {CallNameRole, "callName", orv::field(&call_struct::callName)},
                    {NumRole, "num", orv::field(&call_struct::num)}},
                   parent)
{
}

template<class Change>
void RoomCallModel::changeNum(int index, Change change)
{
    if (!hasRow(index))
        return;
    {
        QMutexLocker lock(&updateMutex());
        m_rows[index].num = change(m_rows[index].num);
    }
    Q_EMIT dataChanged(this->index(0), this->index(rowCount() - 1), {});
}

void RoomCallModel::add(int index)
{
    changeNum(index, [](int num) { return num + 1; });
}

void RoomCallModel::sub(int index)
{
    changeNum(index, [](int num) { return num > 0 ? num - 1 : 0; });
}

void RoomCallModel::setNum(int index, int value)
{
    changeNum(index, [value](int) { return value; });
}

RoomCallVm::RoomCallVm(QObject *parent)
    : QObject(parent)
{
}

void RoomCallVm::init(RoomDetailDto *dto)
{
    Q_UNUSED(dto)
}

// Every kind is called on its own; a failed call keeps its count for the next try, the others
// go on.
bool RoomCallVm::save()
{
    const QList<call_struct> rows = pRoomCallModel()->getAll();
    bool any = false;
    for (const call_struct &row : rows)
        any = any || row.num > 0;
    if (!any) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请输入需要呼叫的数量"));
        return false;
    }
    orv::BusyScope busy(this, &RoomCallVm::isEnabled, &RoomCallVm::setIsEnabled);
    if (!busy)
        return false;
    QPointer<RoomCallVm> alive(this);
    bool failed = false;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).num <= 0)
            continue;
        const QJsonObject call{{QStringLiteral("roomId"), m_roomId},
                               {QStringLiteral("contId"), rows.at(i).callId},
                               {QStringLiteral("num"), rows.at(i).num}};
        auto res = orv::ask(this, [&] { return Caa04Service::getInstance()->callStaff(call); },
                            orv::AskOptions().orElse([&] { failed = true; }));
        if (!alive)
            return false;
        if (res)
            pRoomCallModel()->setNum(i, 0);
    }
    if (failed)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}
