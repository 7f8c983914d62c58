/*
 * Reads one room from the server, fills the dialog's properties from the answer and builds the
 * buttons from the room's status and the operator's rights. The detail fetched by init() is kept,
 * so initMenu() works on the status as it was then and does not ask the server again. cleanRoom()
 * acts on the room id that init() stored.
 */
#include "modules/module1/OpenRoomVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "modules/module1/RoomPageVm.h"
#include "net/GlobalConfig.h"
#include "services/Bba01Service.h"

#include <QJsonObject>

namespace {

struct Action
{
    const char *code;
    const char *name;
    const char *permission;
};

// A vacant room's actions, in the order the dialog shows them.
const Action kVacantActions[] = {
    {"MASS_ROOM", "开按摩房", "990300"},
    {"REST_ROOM", "开休息房", "990301"},
    {"OCCUPY_ROOM", "特殊占用", "990303"},
    {"CLEAN_ROOM", "转清扫房", "990314"},
};
const Action kOccupiedAction = {"OCCUPY_ROOM", "特殊占用", "990304"};

// The code is plain ASCII, while the name holds Chinese text and has to be read as UTF-8.
menu_struct button(const Action &a)
{
    return {QString::fromLatin1(a.code), QString::fromUtf8(a.name), QStringLiteral("#EBEBEB"),
            QStringLiteral("#6A6969"), false};
}

} // namespace

OpenRoomVm::OpenRoomVm(QObject *parent)
    : QObject(parent)
{
}

// Defined here because releasing m_detail converts it to QObject, which needs the full
// RoomDetailDto type; the header only declares it.
OpenRoomVm::~OpenRoomVm() = default;

bool OpenRoomVm::init(const QString &roomId)
{
    const QJsonObject query{{QStringLiteral("roomNo"), roomId}};
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->getRoomDetailNew1(query); });
    // On failure the properties and the menu keep their former values.
    if (!res || !res->data())
        return false;
    m_detail.reset(new RoomDetailDto(res->data()));
    // The id comes from the answer, not from the argument, so later requests use the number the
    // server gave.
    setRoomId(m_detail->roomNo());
    setRoomNo(m_detail->roomNo());
    m_pendingClean.setTarget(m_detail->roomNo());
    setFloorName(m_detail->screenName());
    setTypeName(m_detail->roomName());
    initMenu();
    return true;
}

// The rights are those of the operator who opened the room board.
void OpenRoomVm::initMenu()
{
    if (!m_detail)
        return;
    const GlobalConfig *config = GlobalConfig::getInstance();
    const QString status = m_detail->status();
    QList<menu_struct> menu;
    // An operator holding only 990301 and 990314 gets two buttons here, rest room and then
    // cleaning.
    if (status == QLatin1String("0")) {
        for (const Action &a : kVacantActions) {
            if (config->isHaveAuth(QString::fromLatin1(a.permission)))
                menu << button(a);
        }
    } else if (status == QLatin1String("6")) {
        // An occupied room is checked against 990304, not the 990303 of a vacant one, so an
        // operator may hold one right without the other.
        if (config->isHaveAuth(QString::fromLatin1(kOccupiedAction.permission)))
            menu << button(kOccupiedAction);
    }
    // Also runs with an empty list: a room in status 10, for instance, gets no buttons.
    pMenuModel()->update(menu);
}

// Success closes the dialog without a toast: the board shows the change.
bool OpenRoomVm::cleanRoom()
{
    orv::BusyScope busy(this, &OpenRoomVm::isEnabled, &OpenRoomVm::setIsEnabled);
    if (!busy)
        return false;
    // Read once, so that the request, the pending target and the memo name the same room even if
    // the property changes during the wait.
    const QString room = roomId();
    const QJsonObject data{{QStringLiteral("roomNo"), room}, {QStringLiteral("isClean"), 1}};
    auto res = orv::ask(
        this, [&] { return Bba01Service::getInstance()->chgCleanRoom(data); },
        orv::AskOptions().pending(m_pendingClean, room, [room] {
            return roompage::storedRoomCheck(
                room,
                roompage::roomMemo("status", room, room, QStringLiteral("房间%1已转清扫房").arg(room),
                                   {{QStringLiteral("status"), QStringLiteral("10")}}));
        }));
    return bool(res);
}
