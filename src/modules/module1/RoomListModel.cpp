/*
 * Turns room records into what the tiles of a grid show. roomRoles gives a function for each role,
 * and the helpers above it hold the rules for colour, times, amount and status text; the model
 * keeps the rooms and answers its views through these functions. Cards, staff, group, times and
 * amount are shown just for an open room, which isOpen decides from the status. The amount also
 * reads the terminal's parameters; the other values depend on nothing but their room.
 */
#include "modules/module1/RoomListModel.h"

#include "common/Figures.h"
#include "net/GlobalConfig.h"

namespace {

// From two full days over time the tile only says so.
constexpr qint64 kLongOverMinutes = 2880;

// A status added here would at once show amount, cards, staff, group and times on its tiles, and
// take the open room's colours.
bool isOpen(const RoomDto &r)
{
    return r.status() == QLatin1String("11") || r.status() == QLatin1String("12");
}

QString hoursMinutes(qint64 minutes)
{
    // Neither part is padded: 125 minutes read "2:5", 60 read "1:0". A negative number can put a
    // sign on both parts, so leftTime negates before calling.
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60);
}

QString leftTime(qint64 surplus)
{
    // 90 gives "1:30" and 0 gives "0:0"; -75 gives "超:>1:15", -2879 still "超:>47:59", and from
    // -2880 down the text is fixed.
    if (surplus >= 0)
        return hoursMinutes(surplus);
    if (surplus > -kLongOverMinutes)
        return QStringLiteral("超:>") + hoursMinutes(-surplus);
    return QStringLiteral("超:1d");
}

QString backColor(const RoomDto &r)
{
    const QString &s = r.status();
    // The settled flag is looked at just for an open room; a status that matches no case falls
    // through to black.
    if (s == QLatin1String("0"))
        return QStringLiteral("#08A0D3");
    if (isOpen(r))
        return r.isSettle() == QLatin1String("1") ? QStringLiteral("#DB70D7") : QStringLiteral("#B2B10A");
    if (s == QLatin1String("10"))
        return QStringLiteral("#409914");
    if (s == QLatin1String("6"))
        return QStringLiteral("#CD3333");
    return QStringLiteral("#000000");
}

// Shown only where the terminal's parameters switch amounts on, read at every call.
QString payAmount(const RoomDto &r)
{
    const QtParamsDto *params = GlobalConfig::getInstance()->qtParams();
    // Null parameters hide the amount just as a switched-off one does. The last test hides zero
    // and negative amounts, so a tile shows a figure only while something is left to pay.
    if (!params || params->is_show_room_amount() == 0 || !isOpen(r) || !(r.needPayAmount() > 0))
        return QString();
    return QStringLiteral("¥") + orv::moneyShortText(r.needPayAmount());   // ¥88, ¥12.5, ¥12345.67
}

QString statusVal(const RoomDto &r)
{
    // Status text appears only for status "0"; there a lock of "1" replaces the record's own text
    // with "预约".
    if (r.status() != QLatin1String("0"))
        return QString();
    return r.isLock() == QLatin1String("1") ? QStringLiteral("预约") : r.statusVal();
}

QString staffList(const RoomDto &r)
{
    const auto staff = r.staffList();
    if (staff.isEmpty())
        return QString();
    // A comma follows each number, the last too: staff 12 and 15 give "技:12,15,". Null entries are
    // skipped.
    QString text = QStringLiteral("技:");
    for (const RoomStaffInfoDto *s : staff) {
        if (s)
            text += s->staffNo() + QLatin1Char(',');
    }
    return text;
}

// "prefix" + value for an open room with a value, else "".
QString openText(const RoomDto &r, const char *prefix, const QString &value)
{
    if (!isOpen(r) || value.isEmpty())
        return QString();
    return QString::fromUtf8(prefix) + value;
}

using Role = RoomListModel::Role;

QVariant text(const QString &s)
{
    return QVariant(s);
}

QVector<Role> roomRoles()
{
    const QString empty;
    // Roles that ignore the room give a constant; icon and needStaff give an invalid QVariant,
    // which QML sees as undefined. roomId and roomNo are both the code, and a name equal to the
    // code is blanked so the tile does not show it twice.
    return {
        {RoomListModel::RoomIdRole, "roomId", [](const RoomDto &r) { return text(r.code()); }},
        {RoomListModel::RoomNoRole, "roomNo", [](const RoomDto &r) { return text(r.code()); }},
        {RoomListModel::RoomNameRole, "roomName",
         [](const RoomDto &r) { return text(r.name() == r.code() ? QString() : r.name()); }},
        {RoomListModel::RoomFloorRole, "roomFloor", [](const RoomDto &r) { return text(r.screen()); }},
        {RoomListModel::RoomNumRole, "roomNum",
         [](const RoomDto &r) { return text(QStringLiteral("%1/%2").arg(r.inNum()).arg(r.num())); }},
        {RoomListModel::BackColorRole, "backColor", [](const RoomDto &r) { return text(backColor(r)); }},
        {RoomListModel::PayAmountRole, "payAmount", [](const RoomDto &r) { return text(payAmount(r)); }},
        {RoomListModel::StatusIconRole, "statusIcon", [empty](const RoomDto &) { return text(empty); }},
        {RoomListModel::StatusValRole, "statusVal", [](const RoomDto &r) { return text(statusVal(r)); }},
        {RoomListModel::CardListRole, "cardList",
         [](const RoomDto &r) { return text(openText(r, "客:", r.cardnos())); }},
        {RoomListModel::StaffListRole, "staffList",
         [](const RoomDto &r) { return text(isOpen(r) ? staffList(r) : QString()); }},
        {RoomListModel::FinishStaffRole, "finishStaff", [empty](const RoomDto &) { return text(empty); }},
        {RoomListModel::GroupRoomRole, "groupRoom",
         [](const RoomDto &r) { return text(openText(r, "团:", r.groupRoom())); }},
        {RoomListModel::LeftTimeRole, "leftTime",
         [](const RoomDto &r) { return text(isOpen(r) ? leftTime(r.surplus()) : QString()); }},
        {RoomListModel::UsedTimeRole, "usedTime",
         [](const RoomDto &r) { return text(isOpen(r) ? hoursMinutes(r.openMins()) : QString()); }},
        {RoomListModel::RoomCleanerRole, "roomCleaner", [empty](const RoomDto &) { return text(empty); }},
        {RoomListModel::RemarkRole, "remark", [](const RoomDto &r) { return text(r.remark()); }},
        {RoomListModel::IconRole, "icon", [](const RoomDto &) { return QVariant(); }},
        {RoomListModel::NeedStaffRole, "needStaff", [](const RoomDto &) { return QVariant(); }},
        {RoomListModel::LastSvrTimeRole, "lastSvrTime", [empty](const RoomDto &) { return text(empty); }},
        {RoomListModel::RoomLockRole, "roomLock", [](const RoomDto &r) { return text(r.isLock()); }},
        {RoomListModel::OpenTypeRole, "openType", [](const RoomDto &) { return text(QStringLiteral("0")); }},
        {RoomListModel::DirtyFlgRole, "dirtyFlg", [](const RoomDto &) { return text(QStringLiteral("0")); }},
        {RoomListModel::StatusRole, "status", [](const RoomDto &r) { return text(r.status()); }},
        {RoomListModel::CleanFlgRole, "cleanFlg", [](const RoomDto &) { return text(QStringLiteral("0")); }},
    };
}

} // namespace

RoomListModel::RoomListModel(QObject *parent)
    : RecordListModel(roomRoles(), parent)
{
}

void RoomListModel::update(const QList<RoomDto *> &list)
{
    refreshRows(list);
}

QList<RoomDto *> RoomListModel::getAll() const
{
    return QList<RoomDto *>(rows().begin(), rows().end());
}
