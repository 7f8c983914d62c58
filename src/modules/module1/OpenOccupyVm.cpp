/*
 * Loads the reasons for a special occupancy, lets the operator tick one and sends its name with
 * the remark as a change of the room's state. init() has to run first, because it sets both the
 * room id that save() sends and the target of the pending check.
 */
#include "modules/module1/OpenOccupyVm.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "dto/staff/SysCodeRecords.h"
#include "services/Bba01Service.h"
#include "services/Bea01Service.h"

OpenOccupyVm::OpenOccupyVm(QObject *parent)
    : RoomPageVm(parent)
{
}

OpenOccupyVm::~OpenOccupyVm() = default;

// The reasons are the venue's system codes of the group "0049".
void OpenOccupyVm::init(const QString &roomId)
{
    m_roomId = roomId;
    m_pending.setTarget(roomId);
    load(&Bea01Service::getSysCode, {{QStringLiteral("code"), QStringLiteral("0049")}},
         [this](GetSysCode &res) {
             QList<occupy_struct> rows;
             // The code becomes the row's id, but save() sends only the name. Rows start unticked,
             // so the operator has to choose.
             for (const SysCodeDto *code : res.data())
                 rows << occupy_struct{code->code(), code->name(), false};
             pOccupyListModel()->upate(rows);
         });
}

void OpenOccupyVm::checkOccupy(int index)
{
    pOccupyListModel()->onChecked(index);
}

// The remark is the reason's name followed directly by the typed text.
bool OpenOccupyVm::save()
{
    return submit(
        &Bba01Service::chgOccupyRoom,
        [this](QJsonObject &request) {
            // Empty stands for no ticked row, so a ticked row without a name is refused too.
            QString reason;
            for (const occupy_struct &row : pOccupyListModel()->getAll()) {
                if (row.isChecked) {
                    reason = row.occupyName;
                    break;
                }
            }
            if (reason.isEmpty())
                return QStringLiteral("特殊占用原由不能为空");
            // isOccupy 1 starts the occupancy; the board ends it with 0 through the same call.
            request = {{QStringLiteral("roomNo"), m_roomId},
                       {QStringLiteral("isOccupy"), 1},
                       {QStringLiteral("remark"), reason + remark()}};
            return QString();
        },
        SaveRule().withoutToast().pending(m_pending, m_roomId, [this] {
            // The memo records status 6, the state that shows the occupancy took effect.
            return roompage::storedRoomCheck(
                m_roomId,
                roompage::roomMemo("status", m_roomId, m_roomId,
                                   QStringLiteral("房间%1已特殊占用").arg(m_roomId),
                                   {{QStringLiteral("status"), QStringLiteral("6")}}));
        }));
}
