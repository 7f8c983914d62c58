/*
 * Loads the detail of a room in use, publishes it as display properties, and builds the menu of
 * operations that room allows. The load keeps a detail object that the menu and the three server
 * operations here (cancelling the room, leaving its team, restarting its time) read afterwards, so
 * without a successful load they do nothing. Those operations share one path: a busy test, an
 * optional read before the send, the call itself, and a stored check for a call whose outcome
 * stays unknown.
 */
#include "modules/module1/RoomDetailVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "modules/module1/RoomPageVm.h"
#include "net/GlobalConfig.h"
#include "services/Bba01Service.h"

#include <QJsonObject>
#include <QPointer>

namespace {

// One menu row and the conditions for offering it; a row appears only when all its conditions
// hold.
struct Operation
{
    const char *code;
    const char *name;
    const char *status;       // nullptr: any state
    const char *permission;   // nullptr: no right needed
    // True: offered only while the room's detail carries a group id.
    bool needsGroup;
};

// The operations of a room in use, in the order the dialog shows them.
const Operation kOperations[] = {
    {"ADD_CARD", "新增手牌", nullptr, nullptr, false},
    {"MASS_CHG_ROOM", "更换房间", "11", "990305", false},
    {"REST_CHG_ROOM", "更换房间", "12", "990305", false},
    {"REST_CHG_PLAN", "更改方案", "12", "990312", false},
    {"MASS_CHG_REST", "改休息房", "11", "990306", false},
    {"REST_CHG_MASS", "改按摩房", "12", "990307", false},
    {"CANCEL_ROOM", "取消开房", nullptr, "990302", false},
    {"OUT_ROOM", "离开房间", nullptr, "990311", false},
    {"LEAVE_TEAM", "取消团体", nullptr, "990310", true},
    {"UNION_ROOM", "房间组团", nullptr, "990309", false},
    {"UNPACK_ROOM", "手牌拆房", "11", nullptr, false},
    {"ADD_TIME", "房间加时", "12", nullptr, false},
};

} // namespace

RoomDetailVm::RoomDetailVm(QObject *parent)
    : QObject(parent)
{
}

RoomDetailVm::~RoomDetailVm() = default;

// Neither part is padded: 125 gives "2时5分". A negative value would carry its minus into both
// parts, so callers pass a magnitude.
QString RoomDetailVm::hoursAndMinutes(qint64 minutes)
{
    return QStringLiteral("%1时%2分").arg(minutes / 60).arg(minutes % 60);
}

bool RoomDetailVm::init(const QString &roomId)
{
    const QJsonObject query{{QStringLiteral("roomNo"), roomId}};
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->getRoomDetailNew1(query); });
    if (!res || !res->data())
        return false;
    const RoomDetailDto *detail = res->data();
    // Tested before anything is stored, so a refused room leaves the earlier detail and properties
    // as they were.
    if (detail->status() != QLatin1String("11") && detail->status() != QLatin1String("12")) {
        MyMessage::getInstance()->ShowError(QStringLiteral("包房状态发生变化,请刷新后再试"));
        return false;
    }
    // The answer goes out of scope on return, while the menu and the later operations still need
    // the detail, so the page owns its own object.
    m_detail.reset(new RoomDetailDto(detail));
    const RoomDetailDto &d = *m_detail;
    // The watches follow the room number the server answered, the same one operate() files its
    // checks under, not the argument.
    for (orv::PendingWatch *watch : {pendingCancel(), pendingTeam(), pendingReset()})
        watch->setTarget(d.roomNo());
    setRoomNo(d.roomNo());
    setRoomId(d.roomNo());
    setRoomType(d.roomName());
    setRoomFloor(d.screenName());
    setPlanName(d.planName());
    setOpenHours(QStringLiteral("%1小时").arg(d.hours()));
    setOpenTime(d.startTime());
    setStatusStr(d.statusVal());
    setUsedHours(hoursAndMinutes(d.openMins()));
    // The sign of the surplus picks the property: 75 sets the left hours to "1时15分", -75 sets the
    // over hours to the same text, and 0 sets neither.
    if (d.surplus() > 0)
        setLeftHours(hoursAndMinutes(d.surplus()));
    if (d.surplus() < 0)
        setOverHours(hoursAndMinutes(-d.surplus()));
    setRemark(d.remark());
    setStaffNo(d.staffNo() + QLatin1Char('-') + d.staffName());
    setGroupRoom(d.groupRoom());
    // Must come after the detail is stored, as the menu is filtered by its status and group.
    initMenu();
    return true;
}

void RoomDetailVm::initMenu()
{
    if (!m_detail)
        return;
    const GlobalConfig *config = GlobalConfig::getInstance();
    const QString status = m_detail->status();
    QList<menu_struct> menu;
    // The filters keep the table's order. A room in status "12" without a group, for a user
    // holding every right, gets 8 of the 12 rows: the three "11" rows and LEAVE_TEAM drop out.
    for (const Operation &op : kOperations) {
        if (op.status && status != QLatin1String(op.status))
            continue;
        if (op.needsGroup && m_detail->groupId().isEmpty())
            continue;
        if (op.permission && !config->isHaveAuth(QString::fromLatin1(op.permission)))
            continue;
        // The names hold Chinese text and need UTF-8 decoding; the codes are plain ASCII.
        menu << menu_struct{QString::fromLatin1(op.code), QString::fromUtf8(op.name), QStringLiteral("#EBEBEB"),
                            QStringLiteral("#6A6969"), false};
    }
    pMenuModel()->update(menu);
}

template<class Call>
bool RoomDetailVm::operate(orv::PendingWatch &watch, Call call, const char *effect, const QString &done,
                           const QJsonObject &more, const std::function<bool(QJsonObject &more)> &readFirst)
{
    if (!m_detail)
        return false;
    orv::BusyScope busy(this, &RoomDetailVm::isEnabled, &RoomDetailVm::setIsEnabled);
    if (!busy)
        return false;
    const QString roomNo = m_detail->roomNo();
    // A local copy that both lambdas below capture by reference: what readFirst adds to it reaches
    // the check built from it afterwards.
    QJsonObject memo = more;
    orv::AskOptions options = orv::AskOptions().pending(watch, roomNo, [&] {
        return roompage::storedRoomCheck(roomNo, roompage::roomMemo(effect, roomNo, roomNo, done.arg(roomNo), memo));
    });
    if (readFirst)
        options.preparedBy([&] { return readFirst(memo); });
    auto res = orv::ask(this, [&] { return call(Bba01Service::getInstance(), roomNo); }, options);
    if (!res)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}

// A venue may ask for a supervisor ("1021"); the request road repeats the call on their behalf.
bool RoomDetailVm::cancelRoom()
{
    return operate(
        m_pendingCancel,
        [](Bba01Service *rooms, const QString &roomNo) {
            return rooms->cancelRoom({{QStringLiteral("roomNo"), roomNo}, {QStringLiteral("authType"), 2}});
        },
        "closed", QStringLiteral("房间%1已取消开房"));
}

bool RoomDetailVm::cancelTeam()
{
    return operate(
        m_pendingTeam,
        [](Bba01Service *rooms, const QString &roomNo) {
            return rooms->CancelGroup({{QStringLiteral("roomNo"), roomNo}});
        },
        "ungrouped", QStringLiteral("房间%1已取消团体"));
}

// Every call starts the room's time again: the start read after the admission, just before it,
// tells the effect apart.
bool RoomDetailVm::resetTime()
{
    // The detail is dereferenced below, before operate() makes its own tests, so both conditions
    // are tested here as well.
    if (!m_detail || !isEnabled())
        return false;
    // The page can be destroyed while the room is being read, which this pointer reveals.
    QPointer<RoomDetailVm> self(this);
    const QString roomNo = m_detail->roomNo();
    // a room no longer open was closed by something else: the reset cannot be told from it
    return operate(
        m_pendingReset,
        [](Bba01Service *rooms, const QString &roomNo) {
            return rooms->reSetRoomTime({{QStringLiteral("roomNo"), roomNo}});
        },
        "restarted", QStringLiteral("房间%1已重置计时"), {}, [&](QJsonObject &memo) {
            auto room = roompage::readRoom(this, roomNo,
                                           QStringLiteral("无法读取房间%1当前的计时，请稍后再试").arg(roomNo));
            // The order matters: m_detail is a member and may be touched only once self shows the
            // page still exists. Returning false gives up the reset, since without the old start
            // time a restart could not be recognised.
            if (!self || !room || !m_detail)
                return false;
            memo.insert(QStringLiteral("started"), room->data()->startTime());
            return true;
        });
}
