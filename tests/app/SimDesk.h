#pragma once

// The operator's side of the generated tests of unknown outcomes (SimRun.h): the real view models of
// the screens and one function per operator action, nothing else. When the screens' road to the
// pending piece changes, this is the file to adapt; the schedule only calls these.
//
// A screen stays open between actions, as on the terminal (the 加时 and 更改方案 pages on room 301,
// consumption entry on card 0042, the bath and RuvaZ5 desks, technician 806's clock page and end
// page); a room page, the clock page and the end page close when their check says done, as their
// dialog does, and the room dialogs (离房, 取消开房, 开房, 更换房间, 新增手牌, 手牌拆房) and the
// add-to-queue dialog are opened anew for each action, on the room as the board reads it. The desks
// reload their lists only when a push marked them and the schedule ticks them (their refresh timer
// is stopped). A restart closes every screen. A screen still inside one of its own calls (the
// schedule runs inside the terminal's waits and questions) is deleted only once the schedule is at
// rest.

#include "SimVenue.h"

#include "app/pending/PendingOutcome.h"
#include "app/PushRefresh.h"
#include "modules/module3/ClockCheck.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/staff/StaffRecords.h"
#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/OpenRestVm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module1/RoomAddCardsVm.h"
#include "modules/module1/RoomCardSplitVm.h"
#include "modules/module1/RoomDetailVm.h"
#include "modules/module1/RoomMoveVms.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module3/DownServerVm.h"
#include "modules/module4/Module4Vm.h"
#include "modules/module6/EndServerVm.h"
#include "modules/module9/AddQueueVm.h"
#include "modules/module9/Module9Vm.h"
#include "services/Bba01Service.h"
#include "services/Bda02Service.h"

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

    // The 加时 page of room 301, while the board shows it a rest room in use: `hours` more, 确定修改.
    void addTime(int hours)
    {
        if (!boardShows(kRestRoom, {QStringLiteral("12")}))
            return;
        if (!m_addTime) {
            m_addTime = std::make_unique<RestAddTimeVm>();
            m_addTime->init(kRestRoom);
            closeOnDone(m_addTime.get());
        }
        m_addTime->setHours(hours);
        m_addTime->save();
    }

    // The 更改方案 page of room 301: the other of plans P01 and P02 than the board shows, 确定.
    void changePlan()
    {
        const RoomRead room = boardRead(kRestRoom);
        if (!room.open || room.status != QLatin1String("12")) {
            m_say(QStringLiteral("the operator sees no rest room 301 in use"));
            return;
        }
        const int life = m_life;
        if (!m_plan) {
            m_plan = std::make_unique<RestChgPlanVm>();
            closeOnDone(m_plan.get());
            m_plan->init(kRestRoom);
            if (life != m_life)
                return;
        }
        const QString plan = room.plan == QLatin1String("P01") ? QStringLiteral("P02") : QStringLiteral("P01");
        const int row = rowOf(m_plan->pPlanListModel()->getAll(), &plan_struct::planId, plan);
        if (row < 0) {
            m_say(QStringLiteral("the plan page lists no plan %1").arg(plan));
            return;
        }
        m_plan->selectPlan(row);
        m_say(QStringLiteral("the operator picks plan %1").arg(plan));
        m_plan->save();
    }

    // Room 301's leave page, opened anew on the room as the board reads it, every card leaving.
    void leave()
    {
        RoomRead room = boardRead(kRestRoom);
        if (!room.open || room.detail->cardList().isEmpty()) {
            m_say(QStringLiteral("the operator sees no open room 301 to leave"));
            return;
        }
        if (m_leave)
            m_closed.push_back(std::move(m_leave));
        m_leave = std::make_unique<LeaveRoomVm>();
        m_leave->init(room.detail.get());
        closeOnDone(m_leave.get());
        m_leave->save();
    }

    // Room 301's detail dialog, opened anew: 取消开房.
    void cancelRoom()
    {
        if (m_detail)
            m_closed.push_back(std::move(m_detail));
        m_detail = std::make_unique<RoomDetailVm>();
        RoomDetailVm *dialog = m_detail.get();
        closeOnDone(dialog, dialog->pendingCancel());
        const int life = m_life;
        m_loading = true;
        const bool open = dialog->init(kRestRoom);
        m_loading = false;
        if (life != m_life)
            return;
        if (!open) {
            m_say(QStringLiteral("the operator sees no open room 301 to cancel"));
            return;
        }
        dialog->cancelRoom();
    }

    // The open-room dialog of room 303, while the board shows it vacant: card 0049, plan P01, 确定.
    void openRoom()
    {
        if (!boardShows(kOpenRoom, {QStringLiteral("0")}))
            return;
        if (m_open)
            m_closed.push_back(std::move(m_open));
        m_open = std::make_unique<OpenRestVm>();
        OpenRestVm *dialog = m_open.get();
        closeOnDone(dialog);
        const int life = m_life;
        dialog->init(kOpenRoom, kOpenRoom);
        if (life == m_life)
            dialog->getCardInfo(kOpenCard, QString());
        if (life != m_life)
            return;
        const int plan = rowOf(dialog->pPlanListModel()->getAll(), &plan_struct::planId, QStringLiteral("P01"));
        if (plan < 0 || dialog->pCardListModel()->rowCount() == 0) {
            m_say(QStringLiteral("the open-room dialog could not take card 0049 and plan P01"));
            return;
        }
        dialog->checkPlan(plan);
        dialog->save();
    }

    // The move page of massage room 106, while the board shows it in use: room 303 among the
    // vacant rooms, 确定.
    void moveRoom()
    {
        if (!boardShows(kMoveRoom, {QStringLiteral("11")}))
            return;
        if (m_move)
            m_closed.push_back(std::move(m_move));
        m_move = std::make_unique<MassChgRoomVm>();
        MassChgRoomVm *page = m_move.get();
        closeOnDone(page);
        const int life = m_life;
        page->init(kMoveRoom);
        if (life != m_life)
            return;
        const int row = rowOf(page->pEmptyRoomModel()->getAll(), &temp_struct::tempId, kOpenRoom);
        if (row < 0) {
            m_say(QStringLiteral("the move page lists no vacant room 303"));
            return;
        }
        page->selectRoom(row);
        page->save();
    }

    // The add-cards page of massage room 103, opened anew on the room as the board reads it: card
    // 0045, 确定.
    void addCards()
    {
        RoomRead room = boardRead(kCardsRoom);
        if (!room.open) {
            m_say(QStringLiteral("the operator sees no open room 103"));
            return;
        }
        if (m_addCards)
            m_closed.push_back(std::move(m_addCards));
        m_addCards = std::make_unique<RoomAddCardsVm>();
        RoomAddCardsVm *page = m_addCards.get();
        closeOnDone(page);
        const int life = m_life;
        page->init(kCardsRoom, room.detail.get());
        page->getCardInfo(kRoomCard, QString());
        if (life != m_life)
            return;
        if (page->pNewCardModel()->rowCount() == 0) {
            m_say(QStringLiteral("the add-cards page did not take card 0045"));
            return;
        }
        page->save();
    }

    // The split page of massage room 104, opened anew on the room as the board reads it: card
    // 0045 into room 103, 确定.
    void splitRoom()
    {
        RoomRead room = boardRead(kSplitRoom);
        if (!room.open || room.status != QLatin1String("11")) {
            m_say(QStringLiteral("the operator sees no massage room 104 in use"));
            return;
        }
        if (m_split)
            m_closed.push_back(std::move(m_split));
        m_split = std::make_unique<RoomCardSplitVm>();
        RoomCardSplitVm *page = m_split.get();
        closeOnDone(page);
        const int life = m_life;
        page->init(room.detail.get());
        if (life != m_life)
            return;
        const int card = rowOf(page->pCardListModel()->getAll(), &card_struct::cardNo, kRoomCard);
        const int into = rowOf(page->pEmptyRoomModel()->getAll(), &temp_struct::tempId, kCardsRoom);
        if (card < 0 || into < 0) {
            m_say(QStringLiteral("the split page shows no card 0045 to split into room 103"));
            return;
        }
        page->selectCard(card);
        page->selectRoom(into);
        page->save();
    }

    // Technician 806's clock page: 停钟.
    void stopClock()
    {
        if (DownServerVm *page = clockPage())
            page->stopServer();
    }
    // Technician 806's clock page: 退钟 of his last line.
    void refundClock()
    {
        DownServerVm *page = clockPage();
        if (!page)
            return;
        const auto lines = page->pOnServerModel()->getAll();
        if (lines.isEmpty()) {
            m_say(QStringLiteral("the clock page shows no line of 806"));
            return;
        }
        page->chargeBack(lines.last().orderId);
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

    // Technician 806's end page (下钟并录单) on card 0042: a line entered when the list is empty,
    // then the end with the booking.
    void book(const StaffWorkInfoDto &tech, const std::function<Line()> &newLine)
    {
        if (!(m_end && m_endThrough) && !inService(tech))
            return;
        EndServerVm *page = endPage(tech);
        if (!page)
            return;
        if (page->cardNo() != kBookCard) {
            const int life = m_life;
            m_loading = true;
            const bool loaded = page->getOrderInfo(QString(), kBookCard);
            m_loading = false;
            if (life != m_life)
                return;
            if (!loaded) {
                m_say(QStringLiteral("the operator cannot load card 0042 on the end page"));
                return;
            }
        }
        if (page->newItemList()->rowCount() == 0) {
            const Line line = newLine();
            page->addNewItem(-1, lineRecord(line));
            m_say(QStringLiteral("the operator enters line %1 on the end page").arg(line.tag));
        }
        const int life = m_life;
        // ended and booked, the page closes
        if (page->stopServer(2) && life == m_life)
            m_closing.insert(page);
    }
    // Technician 806's end page: 下钟 (the end without items).
    void endService(const StaffWorkInfoDto &tech)
    {
        if (!inService(tech))
            return;
        EndServerVm *page = endPage(tech);
        if (!page)
            return;
        const int life = m_life;
        if (page->stopServer(1) && life == m_life)
            m_closing.insert(page);
    }

    // The bath desk: card 0025 swiped.
    void swipeCard()
    {
        if (Module4Vm *desk = bath())
            desk->addQuene(kGuest, QString());
    }
    // The bath desk's "叫下一位" (count 1) or "叫多位" (count more); `more`: one more than the desk
    // shows waiting (the server calls those there are).
    void callNext(int count, bool more = false)
    {
        Module4Vm *desk = bath();
        if (!desk)
            return;
        if (more)
            count = desk->pNormalQueue()->getAll().size() + desk->pHeighQueue()->getAll().size() + 1;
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
    // "上" (type 1) or "下" (2) on `card`'s waiting row of the normal list, when the desk shows it.
    void sortRow(const QString &card, int type)
    {
        Module4Vm *desk = bath();
        if (!desk)
            return;
        const QString id = shownEntry(desk->pNormalQueue()->getAll(), card);
        if (id.isEmpty())
            m_say(QStringLiteral("the bath desk shows no waiting row of %1 to move").arg(card));
        else
            desk->sort(id, type);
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

    // The end page's end went through (answered, or its check saw it): the page books without it.
    void endWentThrough() { m_endThrough = m_end != nullptr; }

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
        close(m_plan);
        close(m_leave);
        close(m_detail);
        close(m_open);
        close(m_move);
        close(m_addCards);
        close(m_split);
        close(m_consume);
        close(m_bath);
        close(m_v5);
        close(m_addQueue);
        close(m_clock);
        close(m_end);
    }
    // At rest (no screen in a call of its own): pages whose check said done close, closed screens
    // are deleted.
    void collect()
    {
        closeIfDone(m_addTime, "the 加时 page");
        closeIfDone(m_plan, "the 更改方案 page");
        closeIfDone(m_leave, "the leave page");
        closeIfDone(m_detail, "the room dialog");
        closeIfDone(m_open, "the open-room dialog");
        closeIfDone(m_move, "the move page");
        closeIfDone(m_addCards, "the add-cards page");
        closeIfDone(m_split, "the split page");
        closeIfDone(m_clock, "the clock page");
        closeIfDone(m_end, "the end page");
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
    template<class Screen>
    void closeIfDone(std::unique_ptr<Screen> &screen, const char *name)
    {
        if (!screen || !m_closing.contains(screen.get()))
            return;
        m_say(QStringLiteral("%1 closes").arg(QLatin1String(name)));
        close(screen);
    }
    // A room as the board reads it (a screen's own load): open, its status and plan, its detail.
    struct RoomRead
    {
        bool open = false;
        QString status;
        QString plan;
        std::shared_ptr<RoomDetailDto> detail;
    };
    RoomRead boardRead(const QString &roomNo)
    {
        RoomRead read;
        const int life = m_life;
        m_loading = true;
        orv::ResultPtr<GetRoomDetailNew> room(
            Bba01Service::getInstance()->getRoomDetailNew1({{QStringLiteral("roomNo"), roomNo}}));
        m_loading = false;
        if (life != m_life || !room || room->code() != orv::ResultCode::Ok || !roompage::readsRoom(room->data(), roomNo))
            return read;   // the program stopped meanwhile, or the board shows nothing new
        read.status = room->data()->status();
        read.plan = room->data()->planNo();
        read.open = roompage::occupied(*room->data());
        read.detail = std::make_shared<RoomDetailDto>(room->data());
        return read;
    }
    // The board shows `roomNo` in one of `statuses`; else the operator says what he sees.
    bool boardShows(const QString &roomNo, const QStringList &statuses)
    {
        const RoomRead room = boardRead(roomNo);
        if (statuses.contains(room.status))
            return true;
        m_say(QStringLiteral("the board shows room %1 as \"%2\"").arg(roomNo, room.status));
        return false;
    }
    template<class Row>
    static int rowOf(const QList<Row> &rows, QString Row::*field, const QString &value)
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).*field == value)
                return i;
        }
        return -1;
    }
    // Technician 806's clock page, shown on him as the staff list reads him now while a clock runs
    // (a page left open shows what that read found); null when none runs (said, the page closed) or
    // the program stopped meanwhile.
    DownServerVm *clockPage()
    {
        const int life = m_life;
        m_loading = true;
        orv::ResultPtr<GetStaffInfo> read(Bda02Service::getInstance()->getStaffInfo({{QStringLiteral("staffNo"), kBookTech}}));
        m_loading = false;
        if (life != m_life)
            return nullptr;
        if (!read || read->code() != orv::ResultCode::Ok || !orv::clock::readsStaff(read->data(), kBookTech)) {
            m_say(QStringLiteral("the staff list does not show 806"));
            return nullptr;
        }
        if (!orv::clock::serving(*read->data())) {
            m_say(QStringLiteral("the operator sees no clock running on 806"));
            if (m_clock)
                m_closing.insert(m_clock.get());
            return nullptr;
        }
        if (!m_clock) {
            m_clock = std::make_unique<DownServerVm>();
            m_clock->setPrinter([](int, const QVariant &) {});
            QObject::connect(m_clock.get(), &DownServerVm::onCloseSignal, &m_ctx,
                             [this, vm = m_clock.get()] { m_closing.insert(vm); });
        }
        m_clock->init(read->data()->staffInfo(), read->data()->serverItem(), read->data()->itemList());
        return m_clock.get();
    }
    // 806 is in his service without items, as the list of services reads him now; the end page
    // whose end went through stays for its booking.
    bool inService(const StaffWorkInfoDto &tech)
    {
        const int life = m_life;
        m_loading = true;
        orv::ResultPtr<GetStaffWorkInfo> read(
            Bda02Service::getInstance()->getStaffWorkInfo({{QStringLiteral("staffId"), tech.id()}}));
        m_loading = false;
        if (life != m_life)
            return false;
        if (read && read->code() == orv::ResultCode::Ok && read->data() && read->data()->serverStatus() == 1)
            return true;
        m_say(QStringLiteral("the operator sees 806 in no service"));
        return false;
    }
    EndServerVm *endPage(const StaffWorkInfoDto &tech)
    {
        if (!m_end) {
            m_endThrough = false;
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
        return m_end.get();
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
    void closeOnDone(QObject *vm, orv::PendingWatch *watch = nullptr)
    {
        if (!watch)
            watch = vm->findChild<orv::PendingWatch *>();
        if (watch)
            QObject::connect(watch, &orv::PendingWatch::done, &m_ctx, [this, vm] { m_closing.insert(vm); });
    }

    std::function<void(const QString &)> m_say;
    QObject m_ctx;
    bool m_loading = false;
    int m_life = 0;   // the program's lives: closeAll() ends one
    std::unique_ptr<RestAddTimeVm> m_addTime;
    std::unique_ptr<RestChgPlanVm> m_plan;
    std::unique_ptr<LeaveRoomVm> m_leave;
    std::unique_ptr<RoomDetailVm> m_detail;
    std::unique_ptr<OpenRestVm> m_open;
    std::unique_ptr<MassChgRoomVm> m_move;
    std::unique_ptr<RoomAddCardsVm> m_addCards;
    std::unique_ptr<RoomCardSplitVm> m_split;
    std::unique_ptr<Module2Vm> m_consume;
    std::unique_ptr<Module4Vm> m_bath;
    std::unique_ptr<Module9Vm> m_v5;
    std::unique_ptr<AddQueueVm> m_addQueue;
    std::unique_ptr<DownServerVm> m_clock;
    std::unique_ptr<EndServerVm> m_end;
    bool m_endThrough = false;   // ... its end went through
    std::vector<std::unique_ptr<QObject>> m_closed;   // gone from the screen, deleted at rest
    QSet<QObject *> m_closing;                        // pages whose check said done
};

}   // namespace sim
