#include "modules/module1/Module1Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "app/UnknownSays.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomSummaryRecords.h"
#include "modules/module1/RoomPageVm.h"
#include "net/GlobalConfig.h"
#include "net/OvertakeMark.h"
#include "services/Baa01Service.h"
#include "services/Bba01Service.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

namespace {

int s_tickInterval = orv::PushRefresh::kInterval;

// Up to this many columns the board keeps its own 8.
constexpr int kMinColumns = 7;

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray out;
    for (const QString &t : texts)
        out.append(t);
    return out;
}

// A load of the board: null when it failed (said so), when the board went, or when the tick's
// reload was overtaken by the operator's own call inside its wait (a filter changed, a room
// acted on): what it brought may be older than that, the next tick loads again.
template<class F>
auto loadFresh(QObject *vm, F &&call)
{
    const orv::OvertakeMark mark;
    auto res = orv::ask(vm, std::forward<F>(call), orv::AskOptions().requireData());
    if (res && mark.overtaken())
        res.reset();
    return res;
}

} // namespace

Module1Vm::Module1Vm(QObject *parent)
    : BaseObject(parent)
{
    const int columns = GlobalConfig::getInstance()->roomItemCount;
    if (columns > kMinColumns)
        setItemColumns(columns);
    m_push = new orv::PushRefresh(
        this, [](const QString &topic) { return topic == QLatin1String("ROOMSTATUS"); },
        [this] { return !isEnabled(); }, [this] { reload(); }, s_tickInterval);
    connect(this, &Module1Vm::isEnabledChanged, this, [this] {
        if (isEnabled() && !m_waiting.isEmpty())
            QTimer::singleShot(0, this, &Module1Vm::runWaiting);
    });
    initRoomStatus();
    m_push->markPending();   // the first tick loads the board
}

Module1Vm::~Module1Vm() = default;

void Module1Vm::setTickInterval(int msec)
{
    s_tickInterval = msec;
}

// The board takes staff cards only so that no screen beneath it does.
void Module1Vm::readingExec(QString number)
{
    Q_UNUSED(number)
}

void Module1Vm::timeEvent()
{
    m_push->tick();
}

void Module1Vm::mqttEvent(QString topic, QString msg)
{
    m_push->onPush(topic, msg);
}

void Module1Vm::initRoomStatus()
{
    auto tab = [](const char *name, const char *code) {
        return room_status_struct{QString::fromUtf8(name), QString::fromUtf8(code), false, false};
    };
    QList<room_status_struct> tabs{tab("全部状态", ""), tab("空闲房", "0"),     tab("在用房", "1"),
                                   tab("清扫房", "10"),  tab("特殊占用房", "6"), tab("按摩房", "11"),
                                   tab("休息房", "12")};
    tabs.first().isFirst = true;
    tabs.last().isLast = true;
    pRoomStatusModel()->upate(tabs);
}

// PushRefresh runs one reload at a time. Each step waits for the server, and the board may be
// closed meanwhile: what stops the chain is the board's end, not a failed step.
void Module1Vm::reload()
{
    const QPointer<Module1Vm> alive(this);
    const std::initializer_list<void (Module1Vm::*)()> steps{&Module1Vm::updateRoomList, &Module1Vm::getRoomFloors,
                                                              &Module1Vm::getRoomTypes, &Module1Vm::getOverTime};
    for (auto step : steps) {
        (this->*step)();
        if (!alive)
            return;
    }
}

// A touch confirmed inside another action's wait (the dialog takes input there) finds the board
// busy: it runs once that wait has ended instead of being dropped.
bool Module1Vm::laterIfBusy(std::function<void()> action)
{
    if (isEnabled())
        return false;
    m_waiting.append(std::move(action));
    return true;
}

void Module1Vm::runWaiting()
{
    if (!isEnabled() || m_waiting.isEmpty())
        return;
    const std::function<void()> next = m_waiting.takeFirst();
    next();
}

QJsonObject Module1Vm::roomFilter() const
{
    QJsonObject filter;
    if (!m_status.isEmpty())
        filter.insert(QStringLiteral("status"), m_status);
    const QStringList floors = pRoomFloorModel()->checkedKeys();
    if (!floors.isEmpty())
        filter.insert(QStringLiteral("screenType"), textArray(floors));
    const QStringList kinds = pRoomTypeModel()->checkedKeys();
    if (!kinds.isEmpty())
        filter.insert(QStringLiteral("kindType"), textArray(kinds));
    return filter;
}

void Module1Vm::updateRoomList()
{
    QJsonObject filter = roomFilter();
    if (isGroupMode()) {
        filter.insert(QStringLiteral("sortType"), 1);
        auto res = loadFresh(this, [&] { return Bba01Service::getInstance()->getRoomSortList(filter); });
        if (res)
            pRoomSortModel()->update(res->data());
    } else {
        auto res = loadFresh(this, [&] { return Bba01Service::getInstance()->getRoomList(filter); });
        if (res)
            pRoomModel()->update(res->data());
    }
}

void Module1Vm::getRoomFloors()
{
    auto res = loadFresh(this, [] { return Bba01Service::getInstance()->getFloorSum(QJsonObject()); });
    if (res)
        pRoomFloorModel()->update(res->data());
}

void Module1Vm::getRoomTypes()
{
    auto res = loadFresh(this, [] { return Bba01Service::getInstance()->getRoomTypeSum(QJsonObject()); });
    if (res)
        pRoomTypeModel()->upate(res->data());
}

void Module1Vm::getOverTime()
{
    auto res = loadFresh(this, [] { return Bba01Service::getInstance()->getOverTime(); });
    if (res)
        pRoomOverTimeModel()->upate(res->data());
}

void Module1Vm::onSelectStatus(const QString &code)
{
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return;
    m_status = code;
    updateRoomList();
}

void Module1Vm::onChgMode()
{
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return;
    setIsGroupMode(!isGroupMode());
    updateRoomList();
}

void Module1Vm::onChgFloor(const QString &id)
{
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return;
    pRoomFloorModel()->chgChecked(id);
    updateRoomList();
}

void Module1Vm::onChgType(const QString &id)
{
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return;
    pRoomTypeModel()->chgChecked(id);
    updateRoomList();
}

void Module1Vm::cleanRoom(const QString &id, bool dirtyFlg)
{
    if (laterIfBusy([this, id, dirtyFlg] { cleanRoom(id, dirtyFlg); }))
        return;
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return;
    auto res = orv::ask(
        this,
        [&] {
            Bba01Service *rooms = Bba01Service::getInstance();
            return dirtyFlg ? rooms->chgCleanRoom({{QStringLiteral("roomNo"), id}, {QStringLiteral("isClean"), 0}})
                            : rooms->chgOccupyRoom({{QStringLiteral("roomNo"), id}, {QStringLiteral("isOccupy"), 0}});
        },
        // both end in a vacant room; a repeat is refused by the venue
        orv::AskOptions().pending(m_pendingVacant, id, [id] {
            return roompage::storedRoomCheck(
                id,
                roompage::roomMemo("status", id, id, QStringLiteral("房间%1已转空闲房").arg(id),
                                   {{QStringLiteral("status"), QStringLiteral("0")}}));
        }));
    if (res)
        MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
}

bool Module1Vm::queryCard(const QString &cardNo, const QString &rfid)
{
    if (laterIfBusy([this, cardNo, rfid] { queryCard(cardNo, rfid); }))
        return true;
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return true;
    QJsonObject query;
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardNo"), cardNo);
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    auto res = orv::ask(this, [&] { return Baa01Service::getInstance()->getHardCardDetail(query); });
    if (!res || !res->data())
        return false;
    const QStringList rooms = res->data()->rooms();
    if (rooms.isEmpty())
        return true;
    // The confirmation draws markup: every value from the server is escaped.
    QString joined;
    for (const QString &room : rooms)
        joined += room.toHtmlEscaped() + QLatin1Char(',');
    const QString msg = QStringLiteral("[%1]手牌在【%2】").arg(res->data()->cardNo().toHtmlEscaped(), joined);
    MainClass::getInstance()->showMsgConfirm(QStringLiteral("提示"), msg);
    return true;
}

void Module1Vm::queryRoom(const QString &roomNo)
{
    QList<RoomDto *> rooms;
    if (isGroupMode()) {
        for (const RoomSortVm *band : pRoomSortModel()->getAll())
            rooms += band->pRoomModel()->getAll();
    } else {
        rooms = pRoomModel()->getAll();
    }
    for (const RoomDto *room : qAsConst(rooms)) {
        if (room->code() == roomNo) {
            emit selectRoomSignal(room->code(), room->status(), true, true, 0);
            return;
        }
    }
}

void Module1Vm::setCleanFlg(const QString &id, int status)
{
    orv::BusyScope busy(this, &Module1Vm::isEnabled, &Module1Vm::setIsEnabled);
    if (!busy)
        return;
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    const QJsonObject data{{QStringLiteral("id"), id},
                           {QStringLiteral("staffNo"), user ? user->staffNo() : QString()},
                           {QStringLiteral("cleanFlg"), status}};
    auto res = orv::ask(
        this, [&] { return Bba01Service::getInstance()->setCleanRoom(data); },
        // the flag moves the room between cleaning and vacant, as the watched calls do
        orv::unknownSays(QStringLiteral("房间%1清扫状态").arg(id))
            .changing(orv::Changes().in(orv::changes::room(id), {QStringLiteral("status")})));
    if (res)
        MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
}
