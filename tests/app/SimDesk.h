#pragma once

// The operator's side of the generated tests of unknown outcomes (SimRun.h): the real view models of
// the screens and one function per operator action, nothing else. When the screens' road to the
// pending piece changes, this is the file to adapt; the schedule only calls these.
//
// A screen stays open between actions, as on the terminal (the 加时 page on room 301, consumption
// entry on card 0042, the bath and RuvaZ5 desks, technician 806's end page); a room page and the end
// page close when their check says done, as their dialog does, and the add-to-queue dialog is
// opened anew for each add. The desks reload their lists only when a push marked them and the
// schedule ticks them (their refresh timer is stopped). A restart closes every screen. A screen
// still inside one of its own calls (the schedule runs inside the terminal's waits and questions)
// is deleted only once the schedule is at rest.

#include "SimVenue.h"

#include "app/PendingOutcome.h"
#include "app/PushRefresh.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/staff/StaffRecords.h"
#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module4/Module4Vm.h"
#include "modules/module6/EndServerVm.h"
#include "modules/module9/AddQueueVm.h"
#include "modules/module9/Module9Vm.h"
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
    // `say` tells the schedule what the operator saw (for its trace).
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
        const int life = m_life;
        m_loading = true;
        orv::ResultPtr<GetRoomDetailNew> room(
            Bba01Service::getInstance()->getRoomDetailNew1({{QStringLiteral("roomNo"), kLeaveRoom}}));
        m_loading = false;
        if (life != m_life)
            return;   // the program stopped meanwhile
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

    // A line as the operator enters it: the item's code, how many, and a tag of its own as the
    // line's name (the messages name lines by it).
    struct Line
    {
        QString code;
        int qty = 1;
        QString tag;
    };

    // Consumption entry on card 0042: when the entry list is empty, the line `newLine` gives is
    // entered; then 保存.
    void saveConsumption(const std::function<Line()> &newLine)
    {
        if (!m_consume)
            m_consume = std::make_unique<Module2Vm>();
        if (m_consume->cardNo() != kCard) {
            const int life = m_life;
            m_loading = true;
            const bool loaded = m_consume->getOrderInfo(QString(), kCard, QString());
            m_loading = false;
            if (life != m_life)
                return;
            if (!loaded) {
                m_say(QStringLiteral("the operator cannot load card 0042"));
                return;
            }
        }
        if (m_consume->newItemList()->rowCount() == 0) {
            const Line line = newLine();
            m_consume->addNewItem(-1, lineRecord(line));
            m_say(QStringLiteral("the operator enters line %1").arg(line.tag));
        }
        m_consume->save(QString());
    }

    // Technician 806's end page (下钟并录单) on card 0044: a line entered when the list is empty,
    // then the end with the booking.
    void book(const StaffWorkInfoDto &tech, const std::function<Line()> &newLine)
    {
        if (!m_end) {
            m_end = std::make_unique<EndServerVm>();
            m_end->setPrinter([](int, const QVariant &) {});
            StaffWorkInfoDto info;
            info.setId(tech.id());
            info.setCode(tech.code());
            info.setName(tech.name());
            info.setServerStatus(tech.serverStatus());
            info.setServerStartTime(tech.serverStartTime());
            m_end->init(&info);
            QObject::connect(m_end.get(), &EndServerVm::closeSignal, &m_ctx,
                             [this, vm = m_end.get()] { m_closing.insert(vm); });
        }
        if (m_end->cardNo() != kBookCard) {
            const int life = m_life;
            m_loading = true;
            const bool loaded = m_end->getOrderInfo(QString(), kBookCard);
            m_loading = false;
            if (life != m_life)
                return;
            if (!loaded) {
                m_say(QStringLiteral("the operator cannot load card 0044 on the end page"));
                return;
            }
        }
        if (m_end->newItemList()->rowCount() == 0) {
            const Line line = newLine();
            m_end->addNewItem(-1, lineRecord(line));
            m_say(QStringLiteral("the operator enters line %1 on the end page").arg(line.tag));
        }
        EndServerVm *page = m_end.get();
        const int life = m_life;
        // ended and booked, the page closes
        if (page->stopServer(2) && life == m_life)
            m_closing.insert(page);
    }

    // The bath desk: card 0025 swiped.
    void swipeCard()
    {
        if (Module4Vm *desk = bath())
            desk->addQuene(kGuest, QString());
    }
    // The bath desk's "叫下一位" (count 1) or "叫多位" (count 2).
    void callNext(int count)
    {
        if (Module4Vm *desk = bath())
            desk->callNext(count);
    }
    // "重叫" on card 0023's called row, when the desk shows it.
    void recallGuest()
    {
        Module4Vm *desk = bath();
        if (!desk)
            return;
        const QString id = shownEntry(desk->pCallQueue()->getAll(), kRecallCard);
        if (id.isEmpty())
            m_say(QStringLiteral("the bath desk shows no called row of 0023"));
        else
            desk->repeat(id);
    }
    // "删" on card 0022's waiting row (or "取消" on its passed row), when the desk shows it.
    void cancelGuest()
    {
        Module4Vm *desk = bath();
        if (!desk)
            return;
        QString id = shownEntry(desk->pNormalQueue()->getAll(), kCancelCard);
        for (const auto &list : {desk->pHeighQueue()->getAll(), desk->pPassQueue()->getAll()}) {
            if (id.isEmpty())
                id = shownEntry(list, kCancelCard);
        }
        if (id.isEmpty())
            m_say(QStringLiteral("the bath desk shows no waiting row of 0022"));
        else
            desk->cancelWait(id);
    }

    // "叫" on card 0020's waiting row, when the desk shows it.
    void callGuestRow()
    {
        Module4Vm *desk = bath();
        const QString id = desk ? waitingRow(desk, kRowCard, QStringLiteral("the bath desk")) : QString();
        if (!id.isEmpty())
            desk->callNext(1, id);
    }

    // The RuvaZ5 desk's "叫下一位" (the server picks the entry and the room).
    void v5CallNext()
    {
        if (Module9Vm *desk = v5())
            desk->callNext(QString(), QString());
    }
    // "叫" on card 0030's waiting row of the RuvaZ5 queue, when the desk shows it (the server
    // picks the room).
    void v5CallGuestRow()
    {
        Module9Vm *desk = v5();
        const QString id = desk ? waitingRow(desk, kV5RowCard, QStringLiteral("the RuvaZ5 desk")) : QString();
        if (!id.isEmpty())
            desk->callNext(id, QString());
    }
    // "叫" on technician 805's row, while the desk shows him carrying card 0204.
    void v5Recall()
    {
        Module9Vm *desk = v5();
        if (!desk)
            return;
        const QList<call_v5_staff_struct> rows = desk->pStaffQueue()->getAll();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).staffNo == kV5Tech && rows.at(i).cardNo == kV5TechCard) {
                desk->recall(i);
                return;
            }
        }
        m_say(QStringLiteral("the RuvaZ5 desk shows no call of 0204 on technician 805"));
    }
    // The add-to-queue dialog, opened anew: card 0033, item S01 in the rotation, 确定.
    void v5Add()
    {
        if (m_addQueue)
            m_closed.push_back(std::move(m_addQueue));
        m_addQueue = std::make_unique<AddQueueVm>();
        AddQueueVm *dialog = m_addQueue.get();
        const int life = m_life;
        dialog->init();
        if (life == m_life)
            dialog->validateCardNo(kV5Card, QString());
        if (life != m_life)
            return;   // the program stopped meanwhile
        int item = -1;
        for (int i = 0; i < dialog->itemList()->rowCount(); ++i) {
            if (dialog->itemList()->getOne(i).itemCode == kV5Item)
                item = i;
        }
        if (dialog->cardNo() != kV5Card || item < 0) {
            m_say(QStringLiteral("the add-to-queue dialog could not take card 0033 and item S01"));
            return;
        }
        dialog->onSelectItem(item);
        dialog->submit();
    }

    // -- what the schedule does to the screens

    // The desks reload what a push marked (their refresh's tick).
    void tickDesks()
    {
        const int life = m_life;
        for (QueueDeskVm *desk : {static_cast<QueueDeskVm *>(m_bath.get()), static_cast<QueueDeskVm *>(m_v5.get())}) {
            if (auto *refresh = desk && life == m_life ? desk->findChild<orv::PushRefresh *>() : nullptr) {
                m_loading = true;
                refresh->tick();
                m_loading = false;
            }
        }
    }

    // -- what the schedule reads

    // The entry list of a screen that books lines (their tags): consumption entry while it shows
    // card 0042, the end page while it shows card 0044.
    QStringList lines(int kind) const
    {
        QStringList tags;
        const NewItemModel *list = kind == Save && m_consume && m_consume->cardNo() == kCard ? m_consume->newItemList()
            : kind == Booking && m_end && m_end->cardNo() == kBookCard                       ? m_end->newItemList()
                                                                                             : nullptr;
        if (list) {
            for (const new_item_struct &line : list->rows())
                tags << line.itemName;
        }
        return tags;
    }
    bool showsCard(int kind) const
    {
        return kind == Save ? m_consume && m_consume->cardNo() == kCard : m_end && m_end->cardNo() == kBookCard;
    }
    // A screen is loading what it shows.
    bool loading() const { return m_loading; }

    // -- the screens' lives

    // Every screen goes (the program stops).
    void closeAll()
    {
        ++m_life;
        close(m_addTime);
        close(m_leave);
        close(m_consume);
        close(m_bath);
        close(m_v5);
        close(m_addQueue);
        close(m_end);
    }
    // At rest (no screen in a call of its own): pages whose check said done close, closed screens
    // are deleted.
    void collect()
    {
        if (m_addTime && m_closing.contains(m_addTime.get())) {
            m_say(QStringLiteral("the 加时 page closes"));
            close(m_addTime);
        }
        if (m_leave && m_closing.contains(m_leave.get())) {
            m_say(QStringLiteral("the leave page closes"));
            close(m_leave);
        }
        if (m_end && m_closing.contains(m_end.get())) {
            m_say(QStringLiteral("the end page closes"));
            close(m_end);
        }
        m_closing.clear();
        m_closed.clear();
    }

private:
    template<class Screen>
    void close(std::unique_ptr<Screen> &screen)
    {
        if (screen)
            m_closed.push_back(std::unique_ptr<QObject>(screen.release()));
    }
    static QVariantMap lineRecord(const Line &line)
    {
        return {{QStringLiteral("itemId"), line.code},
                {QStringLiteral("itemName"), line.tag},
                {QStringLiteral("num"), line.qty},
                {QStringLiteral("price"), 10},
                {QStringLiteral("departNo"), QStringLiteral("D02")},
                {QStringLiteral("departName"), QStringLiteral("水吧")},
                {QStringLiteral("staffNo"), QStringLiteral("0001")}};
    }
    template<class Row>
    static QString shownEntry(const QList<Row> &rows, const QString &card)
    {
        for (const Row &row : rows) {
            if (row.cardNo == card)
                return row.orderId;
        }
        return QString();
    }
    // The entry of `card`'s waiting row the desk shows (normal list, then priority), or "" said.
    template<class DeskVm>
    QString waitingRow(DeskVm *desk, const QString &card, const QString &deskName)
    {
        QString id = shownEntry(desk->pNormalQueue()->getAll(), card);
        if (id.isEmpty())
            id = shownEntry(desk->pHeighQueue()->getAll(), card);
        if (id.isEmpty())
            m_say(QStringLiteral("%1 shows no waiting row of %2 to call").arg(deskName, card));
        return id;
    }
    // A desk, opened with its lists loaded; its refresh ticks only when the schedule says. Null
    // when the program stopped while it loaded.
    template<class DeskVm>
    DeskVm *openDesk(std::unique_ptr<DeskVm> &desk)
    {
        if (!desk) {
            desk = std::make_unique<DeskVm>();
            if (auto *refresh = desk->template findChild<orv::PushRefresh *>())
                refresh->stop();
            const int life = m_life;
            m_loading = true;
            desk->init();
            m_loading = false;
            if (life != m_life)
                return nullptr;
        }
        return desk.get();
    }
    Module4Vm *bath() { return openDesk(m_bath); }
    Module9Vm *v5() { return openDesk(m_v5); }
    void closeOnDone(QObject *vm)
    {
        if (auto *watch = vm->findChild<orv::PendingWatch *>())
            QObject::connect(watch, &orv::PendingWatch::done, &m_ctx, [this, vm] { m_closing.insert(vm); });
    }

    std::function<void(const QString &)> m_say;
    QObject m_ctx;
    bool m_loading = false;
    int m_life = 0;   // the program's lives: closeAll() ends one
    std::unique_ptr<RestAddTimeVm> m_addTime;
    std::unique_ptr<LeaveRoomVm> m_leave;
    std::unique_ptr<Module2Vm> m_consume;
    std::unique_ptr<Module4Vm> m_bath;
    std::unique_ptr<Module9Vm> m_v5;
    std::unique_ptr<AddQueueVm> m_addQueue;
    std::unique_ptr<EndServerVm> m_end;
    std::vector<std::unique_ptr<QObject>> m_closed;   // gone from the screen, deleted at rest
    QSet<QObject *> m_closing;                        // pages whose check said done
};

}   // namespace sim
