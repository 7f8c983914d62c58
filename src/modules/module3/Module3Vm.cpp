/*
 * Loads one technician for the clock screen, decides whether that person may use the clock, and
 * publishes copies of the reply for the pages. init() asks the service, passes the reply through
 * refusal(), swaps in the new copies and sets the page status last, so the data is in place when
 * the screen is told to load a page. The objects behind the three properties are deleted by this
 * view model.
 */
#include "modules/module3/Module3Vm.h"

#include "app/Ask.h"
#include "common/MyMessage.h"
#include "services/Bda02Service.h"

#include <QJsonObject>

#include <utility>

Module3Vm::Module3Vm(QObject *parent)
    : BaseObject(parent)
{
    registerListTypes();
}

Module3Vm::~Module3Vm()
{
    if (m_staffDetail)
        m_staffDetail->deleteLater();
    qDeleteAll(m_serverList);
    qDeleteAll(m_onServerList);
}

void Module3Vm::registerListTypes()
{
    qRegisterMetaType<QList<ServerItemDto *>>("QList<ServerItemDto*>");
    qRegisterMetaType<QList<OnServerItemDto *>>("QList<OnServerItemDto*>");
    qRegisterMetaType<StaffDetailDto *>("StaffDetailDto*");
}

bool Module3Vm::isWaiting(const QString &workStatus)
{
    return workStatus == QLatin1String("1") || workStatus == QLatin1String("4");
}

bool Module3Vm::isServing(const QString &workStatus)
{
    return workStatus == QLatin1String("5") || workStatus == QLatin1String("6") || workStatus == QLatin1String("7");
}

// The first failing test picks the message, so a paused employee who is also no technician is
// reported as paused. Null is accepted for info and gives the not-found text; an empty result
// therefore also guarantees to init() that both info and its staffInfo() are non-null.
QString Module3Vm::refusal(const StaffDetailInfoDto *info, const QString &staffNo)
{
    const StaffDetailDto *staff = info ? info->staffInfo() : nullptr;
    if (!staff)
        return QStringLiteral("未找到工号【%1】信息").arg(staffNo);
    if (staff->isStoped() == 1)
        return QStringLiteral("工号【%1】已暂停").arg(staffNo);
    if (staff->isJsType() != 1)
        return QStringLiteral("工号【%1】非技师项目").arg(staffNo);
    if (!isWaiting(staff->workStatus()) && !isServing(staff->workStatus()))
        return QStringLiteral("工号【%1】非[待钟/上钟]状态不允许操作").arg(staffNo);
    return QString();
}

void Module3Vm::init(const QString &staffNo)
{
    auto res = orv::ask(
        this,
        [&] {
            return Bda02Service::getInstance()->getStaffInfo({{QStringLiteral("staffNo"), staffNo}});
        },
        orv::AskOptions().requireData());
    if (!res)
        return;   // the message is shown; the blank page stays
    // This pointer belongs to the reply in res, which ends with this method; whatever outlives it
    // has to be copied.
    const StaffDetailInfoDto *info = res->data();
    const QString refused = refusal(info, staffNo);
    if (!refused.isEmpty()) {
        MyMessage::getInstance()->ShowError(refused);
        emit onCloseSignal();
        return;
    }

    // The old record is deleted only after the signal, so bindings that re-read the property
    // during the emit already get the new object.
    StaffDetailDto *previous = m_staffDetail;
    m_staffDetail = new StaffDetailDto(info->staffInfo());
    emit pStaffDetailChanged();
    delete previous;

    const QList<ServerItemDto *> oldServers = std::exchange(m_serverList, {});
    QList<ServerItemDto *> servers;
    for (const ServerItemDto *item : info->serverItem())
        servers.append(new ServerItemDto(item));
    setPServerList(servers);
    qDeleteAll(oldServers);

    const QList<OnServerItemDto *> oldRunning = std::exchange(m_onServerList, {});
    QList<OnServerItemDto *> running;
    for (const OnServerItemDto *item : info->itemList())
        running.append(new OnServerItemDto(item));
    setPOnServerList(running);
    qDeleteAll(oldRunning);

    // refusal() has let only waiting and serving states through, so 2 means serving: state "4"
    // gives 1, state "6" gives 2. The status starts at 0, which makes the first successful load
    // always signal; a reload with the same status doesn't reload the page.
    setOperStatus(isWaiting(m_staffDetail->workStatus()) ? 1 : 2);
}

void Module3Vm::setOperStatus(int status)
{
    if (status == m_operStatus)
        return;
    m_operStatus = status;
    emit operStatusChanged();
    emit setLoaderSignal();
}

void Module3Vm::setPStaffDetail(StaffDetailDto *staff)
{
    if (staff == m_staffDetail)
        return;
    m_staffDetail = staff;
    emit pStaffDetailChanged();
}

// Compares the pointers, not the items behind them: a list of fresh copies counts as new even when
// every value is the same.
void Module3Vm::setPServerList(const QList<ServerItemDto *> &list)
{
    if (list == m_serverList)
        return;
    m_serverList = list;
    emit pServerListChanged();
}

void Module3Vm::setPOnServerList(const QList<OnServerItemDto *> &list)
{
    if (list == m_onServerList)
        return;
    m_onServerList = list;
    emit pOnServerListChanged();
}
