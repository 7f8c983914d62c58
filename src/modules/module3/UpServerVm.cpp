/*
 * Prepares the start-clock page and sends the start request. The constructor sets the default
 * clock type and column count, init() fills in the technician and the tiles, and save() reads the
 * choice back from the models. The work status remembered by init() steers the rest: it decides
 * which fields are preset, whether the push number is sent and which service call starts the
 * clock. save() and getOrderInfo() share the isEnabled flag through BusyScope, so one doesn't run
 * while the other is busy.
 */
#include "modules/module3/UpServerVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "modules/module3/CardOrderLookup.h"
#include "modules/module3/ClockCheck.h"
#include "dto/orders/OrderRecords.h"
#include "net/GlobalConfig.h"
#include "services/Bda02Service.h"

#include <algorithm>

UpServerVm::UpServerVm(QObject *parent)
    : QObject(parent)
{
    Module3Vm::registerListTypes();
    const GlobalConfig *config = GlobalConfig::getInstance();
    pTypeModel()->update(ServerTypeModel::clockTypes());
    // A configured type that isn't in the list changes nothing, which leaves type "0" checked.
    pTypeModel()->checkType(QString::number(config->jsAssignType));
    // Values of 4 or less are ignored and the page keeps its default of 8 columns; 5 is the
    // smallest setting that takes effect.
    if (config->jsItemCount > 4)
        setItemColumns(config->jsItemCount);
}

void UpServerVm::init(StaffDetailDto *staff, const QList<ServerItemDto *> &items,
                      const QList<OnServerItemDto *> &running)
{
    if (!staff)
        return;
    setStaffNo(staff->staffNo());
    // The watch is keyed by the staff number, so this has to follow setStaffNo(); save() passes
    // the same number when it registers the request.
    m_starting.setTarget(staffNo());
    setStaffName(staff->name());
    m_workStatus = staff->workStatus();

    QList<server_struct> rows = orv::serverTiles(items);
    // A running item checks its tile; one the technician no longer offers becomes a tile of its own.
    for (const OnServerItemDto *item : running) {
        // With no offered items the page stays without tiles, even if something is running.
        if (rows.isEmpty())
            break;
        // With tiles A and B and running items B and C, B gets checked and C is appended
        // unchecked, with 0 add-on minutes. A second running C then finds that new tile and checks
        // it instead of adding another.
        auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const server_struct &r) { return r.itemId == item->itemCode(); });
        if (found != rows.end())
            found->isChecked = true;
        else
            rows.append({item->itemCode(), item->itemName(), item->price(), item->timeMins(), 0, {}, false, false});
    }
    pServerModel()->upate(rows);

    // In this state the technician's record already carries a clock type, card and room, so they
    // replace the defaults. An unknown type keeps the configured one.
    if (m_workStatus == QLatin1String("4")) {
        pTypeModel()->checkType(staff->pzMode());
        setCardNo(staff->cardNo());
        setRoomNo(staff->roomNo());
    }
}

// Returns 1 when an item tile is checked, otherwise shows a message and returns 0. save() repeats
// the test, so it doesn't rely on this being called first.
int UpServerVm::checkPushNo()
{
    if (checkedItemId(*pServerModel()).isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择起钟项目"));
        return 0;
    }
    return 1;
}

// The card number is sent even when empty, while the room is left out if blank. A push number goes
// along only in work status "1"; in "4" it is dropped without a message.
QJsonObject UpServerVm::startBody(const QString &itemCode, const QString &pzMode, const QString &pushNo) const
{
    QJsonObject body{{QStringLiteral("staffNo"), staffNo()},
                     {QStringLiteral("itemCode"), itemCode},
                     {QStringLiteral("cardNo"), cardNo()},
                     {QStringLiteral("pzMode"), pzMode}};
    if (!roomNo().isEmpty())
        body.insert(QStringLiteral("roomNo"), roomNo());
    if (m_workStatus == QLatin1String("1") && !pushNo.isEmpty())
        body.insert(QStringLiteral("pushNo"), pushNo);
    return body;
}

bool UpServerVm::save(const QString &pushNo)
{
    const QString itemCode = checkedItemId(*pServerModel());
    if (itemCode.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择起钟项目"));
        return false;
    }
    const QString pzMode = pTypeModel()->checkedType();
    if (pzMode.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("起钟类别不能为空"));
        return false;
    }
    orv::BusyScope busy(this, &UpServerVm::isEnabled, &UpServerVm::setIsEnabled);
    if (!busy)
        return false;
    // Declared empty out here because two lambdas share it by reference: preparedBy fills it and
    // the call sends it. It must outlive the ask.
    QJsonObject body;
    const bool direct = m_workStatus == QLatin1String("1");
    auto res = orv::ask(
        this,
        [&] {
            Bda02Service *service = Bda02Service::getInstance();
            return direct ? service->startServerWithoutOrder(body) : service->startServer(body);
        },
        orv::AskOptions()
            .pending(m_starting, staffNo(),
                     [&] {
                         return orv::clock::changeCheck(
                             staffNo(),
                             orv::clock::changeMemo("started", QStringLiteral("技师%1已起钟").arg(staffNo()),
                                                    {{QStringLiteral("item"), itemCode}}));
                     })
            .preparedBy([&] {
                body = startBody(itemCode, pzMode, pushNo);   // after the admission
                return true;
            }));
    if (!res)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("起钟成功"));
    busy.keep();   // the page closes
    return true;
}

// When both arguments are empty the card check is skipped and the page's card number stays as it
// was. Otherwise the number is taken from the reply rather than the argument, so a lookup by rfid
// alone fills it too. A missing card returns before the order list is touched.
bool UpServerVm::getOrderInfo(const QString &rfid, const QString &cardNo)
{
    orv::BusyScope busy(this, &UpServerVm::isEnabled, &UpServerVm::setIsEnabled);
    if (!busy)
        return false;
    auto res = askCardOrder(this, rfid, cardNo, QStringLiteral("cardNo"));
    if (!res || !res->data())
        return false;
    const GetCardOrderDto *order = res->data();
    if (!rfid.isEmpty() || !cardNo.isEmpty()) {
        if (!order->cardInfo()) {
            MyMessage::getInstance()->ShowError(QStringLiteral("未找到手牌信息"));
            return false;
        }
        setCardNo(order->cardInfo()->cardNo());
    }
    oldItemList()->update(order->orderList());
    return true;
}
