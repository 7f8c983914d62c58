#pragma once

// The operator's side of the generated test of unknown outcomes (tst_pendinginterleavings): the real
// view models of four screens and one function per operator action, nothing else. When the screens'
// road to the pending piece changes, this is the file to adapt; the simulation only calls these.
//
// A screen stays open between actions, as on the terminal (the 加时 page on room 301, consumption
// entry on card 0042, the bath desk); a room page closes when its check says done, as its dialog
// does. A restart closes every screen. A screen still inside one of its own calls (the simulation
// runs inside the terminal's waits and questions) is deleted only once the simulation is at rest.

#include "SimVenue.h"

#include "app/PendingOutcome.h"
#include "app/PushRefresh.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module4/Module4Vm.h"
#include "services/Bba01Service.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace sim {

class Desk
{
public:
    // `say` tells the simulation what the operator saw (for its trace).
    explicit Desk(std::function<void(const QString &)> say)
        : m_say(std::move(say))
    {
    }
    ~Desk()
    {
        closeAll();
        collect();
    }

    // -- the operator's actions

    // The 加时 page of room 301: one hour more, 确定修改.
    void addTime()
    {
        if (!m_addTime) {
            m_addTime = std::make_unique<RestAddTimeVm>();
            m_addTime->init(kAddRoom);
            closeOnDone(m_addTime.get());
        }
        m_addTime->setHours(1);
        m_addTime->save();
    }

    // Room 302's leave page, opened anew on the room as the board reads it, every card leaving.
    void leave()
    {
        m_loading = true;
        orv::ResultPtr<GetRoomDetailNew> room(
            Bba01Service::getInstance()->getRoomDetailNew1({{QStringLiteral("roomNo"), kLeaveRoom}}));
        m_loading = false;
        if (!room || room->code() != orv::ResultCode::Ok || !roompage::readsRoom(room->data(), kLeaveRoom)
            || !roompage::occupied(*room->data()) || room->data()->cardList().isEmpty()) {
            m_say(QStringLiteral("the operator sees no open room 302 to leave"));
            return;
        }
        if (m_leave)
            m_closed.push_back(std::move(m_leave));
        m_leave = std::make_unique<LeaveRoomVm>();
        m_leave->init(room->data());
        closeOnDone(m_leave.get());
        m_leave->save();
    }

    // Consumption entry on card 0042: when the entry list is empty, the line `newLine` gives (an item
    // code, its quantity) is entered; then 保存.
    struct Line
    {
        QString code;
        int qty = 1;
    };
    void saveConsumption(const std::function<Line()> &newLine)
    {
        if (!m_consume)
            m_consume = std::make_unique<Module2Vm>();
        if (m_consume->cardNo() != kCard && !m_consume->getOrderInfo(QString(), kCard, QString())) {
            m_say(QStringLiteral("the operator cannot load card 0042"));
            return;
        }
        if (m_consume->newItemList()->rowCount() == 0) {
            const Line line = newLine();
            m_consume->addNewItem(-1,
                                  {{QStringLiteral("itemId"), line.code},
                                   {QStringLiteral("itemName"), line.code},
                                   {QStringLiteral("num"), line.qty},
                                   {QStringLiteral("price"), 10},
                                   {QStringLiteral("departNo"), QStringLiteral("D1")},
                                   {QStringLiteral("departName"), QStringLiteral("水吧")},
                                   {QStringLiteral("staffNo"), QStringLiteral("8001")}});
            m_say(QStringLiteral("the operator enters line %1").arg(line.code));
        }
        m_consume->save(QString());
    }

    // The bath desk: card 0025 swiped.
    void swipeCard()
    {
        if (!m_desk) {
            m_desk = std::make_unique<Module4Vm>();
            // its lists reload on pushes only, and none come here
            if (auto *refresh = m_desk->findChild<orv::PushRefresh *>())
                refresh->stop();
        }
        m_desk->addQuene(kGuest, QString());
    }

    // -- what the simulation reads

    // The entry list of consumption entry (item codes), when it shows card 0042.
    QStringList consumptionLines() const
    {
        QStringList codes;
        if (m_consume && m_consume->cardNo() == kCard) {
            for (const new_item_struct &line : m_consume->newItemList()->rows())
                codes << line.itemId;
        }
        return codes;
    }
    bool showsCard() const { return m_consume && m_consume->cardNo() == kCard; }
    // A screen is loading what it shows (its reads are no check's).
    bool loading() const { return m_loading; }

    // -- the screens' lives

    // Every screen goes (the program stops).
    void closeAll()
    {
        if (m_addTime)
            m_closed.push_back(std::move(m_addTime));
        if (m_leave)
            m_closed.push_back(std::move(m_leave));
        if (m_consume)
            m_closed.push_back(std::move(m_consume));
        if (m_desk)
            m_closed.push_back(std::move(m_desk));
    }
    // At rest (no screen in a call of its own): room pages whose check said done close, closed
    // screens are deleted.
    void collect()
    {
        if (m_addTime && m_closing.contains(m_addTime.get())) {
            m_say(QStringLiteral("the 加时 page closes"));
            m_closed.push_back(std::move(m_addTime));
        }
        if (m_leave && m_closing.contains(m_leave.get())) {
            m_say(QStringLiteral("the leave page closes"));
            m_closed.push_back(std::move(m_leave));
        }
        m_closing.clear();
        m_closed.clear();
    }

private:
    void closeOnDone(RoomPageVm *vm)
    {
        if (auto *watch = vm->findChild<orv::PendingWatch *>())
            QObject::connect(watch, &orv::PendingWatch::done, &m_ctx, [this, vm] { m_closing.insert(vm); });
    }

    std::function<void(const QString &)> m_say;
    QObject m_ctx;
    bool m_loading = false;
    std::unique_ptr<RestAddTimeVm> m_addTime;
    std::unique_ptr<LeaveRoomVm> m_leave;
    std::unique_ptr<Module2Vm> m_consume;
    std::unique_ptr<Module4Vm> m_desk;
    std::vector<std::unique_ptr<QObject>> m_closed;   // gone from the screen, deleted at rest
    QSet<QObject *> m_closing;                        // room pages whose check said done
};

}   // namespace sim
