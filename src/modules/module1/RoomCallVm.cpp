#include "modules/module1/RoomCallVm.h"

#include "app/Ask.h"
#include "app/UnknownSays.h"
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
    : RoomPageVm(parent)
{
}

void RoomCallVm::init(RoomDetailDto *dto)
{
    Q_UNUSED(dto)
}

// Nothing to call is refused before the busy test. Every kind is called on its own; a failed
// call keeps its count for the next try and the others go on.
bool RoomCallVm::save()
{
    auto checks = [this](QJsonObject &) -> QString {
        for (const call_struct &row : pRoomCallModel()->getAll()) {
            if (row.num > 0)
                return {};
        }
        return QStringLiteral("请输入需要呼叫的数量");
    };
    return runSave(SaveRule().checksFirst(), checks, [this](const QJsonObject &, const orv::AskOptions &) {
        const QList<call_struct> rows = pRoomCallModel()->getAll();
        QPointer<RoomCallVm> alive(this);
        bool failed = false;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).num <= 0)
                continue;
            const QJsonObject call{{QStringLiteral("roomId"), m_roomId},
                                   {QStringLiteral("contId"), rows.at(i).callId},
                                   {QStringLiteral("num"), rows.at(i).num}};
            // nothing reads the calls back: an unknown outcome is said and its count cleared, so
            // the next save does not call again unasked
            bool unknown = false;
            auto res = orv::ask(
                this, [&] { return Caa04Service::getInstance()->callStaff(call); },
                orv::unknownSays(QStringLiteral("呼叫服务（%1）").arg(rows.at(i).callName), [&] {
                    unknown = true;
                }).orElse([&] { failed = true; }));
            if (!alive)
                return false;
            if (res || unknown)
                pRoomCallModel()->setNum(i, 0);
            failed = failed || unknown;
        }
        return !failed;
    });
}
