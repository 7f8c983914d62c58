// A check's effect is its own call's on every road: while a call without an answer is checked, the
// terminal's own other call that makes the same change lands (取消开房 and 离开房间 of one room, 加时
// and 更改方案, a consumption save and 下钟并录单's booking of the same item on one card, 停钟 and 退钟
// of the last line, 新增手牌 and 手牌拆房 of the card into that room, 更换房间 to a room and 开房 of
// it). Through the program's window against the local venue: the checked call dropped once the
// terminal gave up is never said done, still guards (the next touch asks) and reached the venue
// once; applied after the terminal gave up, its late landing is said once where it can be told
// (hours counted from the read after the other call, lines told apart by their booking's time) and
// otherwise stays in doubt; the venue carried out each call at most once. The bookings' rows run
// again with the venue writing a save's "orderDate" another way than its lines' "createTime": the
// same instant told by value, a form that reads as no time leaving both in doubt, never done.
//
// A confirmed repeat keeps the first call watched: a consumption save without an answer, unconfirmed,
// saved again with the question confirmed and answered; the first save lands before the repeat's
// answer, after it (also after a restart) or never. The venue holds as many lines as the terminal
// said booked: the first save's late landing is said once, as booked twice; never seen, its check
// asks nothing and ends when it is a day old. A repeat that itself gets no answer, on every counted
// road (消费保存, 加时, 加钟, a self-service entry, the RuvaZ5 desk's recall): each landing read apart
// is said once, the second as done twice; both shown by one read, a change made elsewhere.
//
// And a check's follow-up reload (the self-service sums loaded again once an entry is seen) is the
// program's own work: held by the venue while digits are typed on a keypad, every digit lands once,
// in order, and a "1021" answer opens no supervisor keypad.
#include "DialogScript.h"
#include "ItemWalk.h"
#include "OutcomeFixture.h"

#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/ModalLevels.h"
#include "common/DlgManager.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/queuedesk/QueueDesk.h"
#include "net/Libcurl.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using orvtest::lastWait;
using orvtest::OutcomeFixture;
using orvtest::waitFor;

namespace {

QVariantMap typed(const QString &text)
{
    return {{QStringLiteral("dlgResult"), true}, {QStringLiteral("isRead"), false}, {QStringLiteral("inputText"), text}};
}

// One road: the call checked and the other call of this terminal that may make its change.
struct Road
{
    QString call;        // the checked call's path
    QString operation;   // its check
    QString target;
    QString done;        // what its done toast says
    QString other;       // the other call's path
    bool toldApart;      // applied late after the other call, its landing can be told
};

// Runs where a person sends a call; `touch` sends it.
using Act = std::function<void(const std::function<void()> &touch)>;

// A counted road whose repeat may go unanswered: its call, its check, its landing's toast, and how
// a person reaches the touch that sends it (`at`, also the repeat's); `first` sends the first call
// where that takes more than the touch (a line entered, a room made ready).
struct Counted
{
    QString call;
    QString operation;
    QString key;
    QString done;
    std::function<bool(const Act &act)> at;
    std::function<bool(const Act &act)> first;
};

}   // namespace

class TestOwnRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void ownCallMeanwhile_data();
    void ownCallMeanwhile();
    void confirmedRepeat_data();
    void confirmedRepeat();
    void refusalEnds_data();
    void refusalEnds();
    void unansweredRepeat_data();
    void unansweredRepeat();
    void verdictReloadLetsDigitsThrough();

private:
    Road road(const QString &name, const QString &where) const;
    // Sends the checked call of `name` at `where` (its fault set); false when it was not sent.
    bool sendChecked(const QString &name, const QString &where);
    // The other call of `name` at `where`, through the window; false when it was not sent.
    bool sendOther(const QString &name, const QString &where);

    // -- the places
    // The room dialog's page of `action` (none for "") at `room`; `inside` runs in its wait with the
    // dialog's root item.
    bool atRoom(const QString &room, const QString &action, const QString &pageName,
                const std::function<void(QQuickItem *dialog, QQuickItem *page)> &inside,
                const QString &dialogName = QStringLiteral("roomDetailDlg"));
    // The tile named `prefix` + `key` of the pick grid `grid`, scrolled into sight.
    QQuickItem *tile(QQuickItem *grid, const QString &prefix, const QString &key) const;
    // The row of the view whose `role` is `value` scrolled into sight; false without a model.
    bool inSight(QQuickItem *view, const QByteArray &role, const QString &value) const;
    // Consumption entry on `card`: one 矿泉水 entered and saved (`lands`: answered, the next card is
    // asked for and not given).
    bool save(const QString &card, bool lands);
    // `tech` begins a service without items and ends it with one 矿泉水 booked on `card`.
    bool endWithBooking(const QString &tech, const QString &card);
    bool back() { return m_fx->program->backToMenu(); }
    // The marked lines of `card`'s unconfirmed save saved again, the question confirmed; `meanwhile`
    // runs in the waits from then on until the repeat is answered.
    bool saveAgain(const QString &card, const std::function<void()> &meanwhile);
    // The first call the venue holds on `call` (the last one: `last`) goes on (applied now); false
    // when none was held.
    bool releaseFirst(const QString &call, bool last = false) const;
    // 加时 of one hour on `room` through its page, applied; `question`: the repeat question it asks
    // first, answered yes (null: it asks none).
    bool addTimeAgain(const QString &room, QString *question);
    // The counted road `road` ("save", "addTime", "clockAdd", "selfEntry", "recall") at `target`.
    Counted counted(const QString &road, const QString &target);
    // `act` at `item`: its touch taps it; false when there is no item.
    bool touchWith(const Act &act, QQuickItem *item);

    orv::PendingOutcome *check(const Road &r) const { return orv::PendingOutcome::find(r.operation, r.target); }
    int saidCount(const QString &text) const
    {
        int n = 0;
        for (const QString &toast : m_fx->toasts())
            n += toast.contains(text) ? 1 : 0;
        return n;
    }
    // How the venue writes a save's "orderDate" ("" as its lines, "ms", "iso", "epoch"; none: "absent",
    // "blank", "garbled").
    bool setDateForm(const QString &form) const
    {
        return !m_fx->venue
                    .control("POST", QStringLiteral("set"),
                             {{QStringLiteral("what"), QStringLiteral("answers")},
                              {QStringLiteral("id"), QString()},
                              {QStringLiteral("fields"), QJsonObject{{QStringLiteral("orderDate"), form}}}})
                    .contains(QStringLiteral("error"));
    }
    QJsonObject setRoom(const QString &roomNo, const QJsonObject &fields) const
    {
        return m_fx->venue.control("POST", QStringLiteral("set"),
                                   {{QStringLiteral("what"), QStringLiteral("room")},
                                    {QStringLiteral("id"), roomNo},
                                    {QStringLiteral("fields"), fields}});
    }

    std::unique_ptr<OutcomeFixture> m_fx;
    std::unique_ptr<orvtest::DialogScript> m_script;
};

void TestOwnRoads::initTestCase()
{
    // 矿泉水 is sold at the technicians' area too, so 下钟并录单 books what consumption entry books
    QJsonArray items = orvtest::LocalVenue::seed().value(QStringLiteral("items")).toArray();
    for (QJsonValueRef item : items) {
        QJsonObject o = item.toObject();
        if (o.value(QStringLiteral("code")).toString() == QLatin1String("1005")) {
            o.insert(QStringLiteral("dep"), QJsonArray{QStringLiteral("D02"), QStringLiteral("D03"), QStringLiteral("D05")});
            item = o;
        }
    }
    // more technicians on the clock and more called to a card: a row of each road to itself
    QJsonObject opening = orvtest::LocalVenue::seed().value(QStringLiteral("opening")).toObject();
    QJsonArray clocks = opening.value(QStringLiteral("clocks")).toArray();
    for (const char *tech : {"806", "808"})
        clocks.append(QJsonObject{{"staffNo", tech}, {"card", "0202"}, {"room", "111"}, {"item", "S01"},
                                  {"pzMode", "0"}, {"startedMinutesAgo", 15}});
    QJsonArray assigned = opening.value(QStringLiteral("assigned")).toArray();
    const QList<QStringList> called{{"805", "0202", "111"}, {"821", "0014", "112"}, {"822", "0016", "113"}};
    for (const QStringList &c : called)
        assigned.append(QJsonObject{{"staffNo", c.at(0)}, {"card", c.at(1)}, {"room", c.at(2)}, {"item", "S01"},
                                    {"pzMode", "0"}});
    opening.insert(QStringLiteral("clocks"), clocks);
    opening.insert(QStringLiteral("assigned"), assigned);
    m_fx = std::make_unique<OutcomeFixture>();
    QVERIFY2(m_fx->start({}, {{QStringLiteral("items"), items}, {QStringLiteral("opening"), opening}}),
             qPrintable(m_fx->error()));
    // the venue asks no supervisor here: the roads are the subject
    m_fx->clearFault(QStringLiteral("/bba01/cancelRoom"));
    m_fx->clearFault(QStringLiteral("/bda01/chargeBack"));
}

void TestOwnRoads::cleanup()
{
    m_fx->venue.release(QString());   // nothing a failed row held waits on
    setDateForm(QString());
    orv::PendingKnobs::setSlowPace(0);
    orv::PendingKnobs::setClock({});
    m_fx->program->backToMenu();
    orv::PendingKnobs::clearAll();
    m_script.reset();
}

void TestOwnRoads::cleanupTestCase()
{
    m_fx.reset();
}

Road TestOwnRoads::road(const QString &name, const QString &where) const
{
    const QString room = where.section(QLatin1Char('/'), 0, 0);
    const QString other = where.section(QLatin1Char('/'), 1, 1);
    if (name == QLatin1String("cancelLeave"))
        return {"/bba01/cancelRoom", "cancelRoom", room, "已取消开房", "/bba01/leaveRoom", false};
    if (name == QLatin1String("addTimePlan"))
        return {"/bba01/restRoomAddTime", "addTime", room, "已加时", "/bba01/chgFeePlan", true};
    if (name == QLatin1String("saveBooking"))
        return {"/bca01/saveHandCardOrder", "saveOrder", "card:" + room, "的消费已保存", "/bca01/saveHandCardOrder",
                true};
    if (name == QLatin1String("bookingSave"))
        return {"/bca01/saveHandCardOrder", "serviceBook", room, "的项目已录入", "/bca01/saveHandCardOrder", true};
    if (name == QLatin1String("stopRefund"))
        return {"/bda01/endServer", "clockStop", room, "已停钟", "/bda01/chargeBack", false};
    if (name == QLatin1String("addCardsSplit"))
        return {"/bba01/roomAddCard", "addCards", room, "已新增手牌", "/bba01/unpackRoom", false};
    Q_UNUSED(other)
    return {"/bba01/changeRoom", "changeRoom", room, "已换到房间", "/bba01/openMassRoom", false};
}

void TestOwnRoads::ownCallMeanwhile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where");   // the target, and what the other call needs: "room/other"
    QTest::addColumn<bool>("late");       // applied after the terminal gave up, else dropped
    QTest::addColumn<QString>("dateForm");   // how the venue writes a save's "orderDate"

    QTest::newRow("取消开房 dropped, 离开房间 lands") << "cancelLeave" << "315" << false << QString();
    QTest::newRow("取消开房 late, 离开房间 first") << "cancelLeave" << "114" << true << QString();
    QTest::newRow("加时 dropped, 更改方案 lands") << "addTimePlan" << "301" << false << QString();
    QTest::newRow("加时 late, 更改方案 first") << "addTimePlan" << "302" << true << QString();
    QTest::newRow("消费保存 dropped, 下钟并录单 lands") << "saveBooking" << "0043/809" << false << QString();
    QTest::newRow("消费保存 late, 下钟并录单 first") << "saveBooking" << "0044/810" << true << QString();
    QTest::newRow("下钟并录单 dropped, 消费保存 lands") << "bookingSave" << "0045/811" << false << QString();
    QTest::newRow("下钟并录单 late, 消费保存 first") << "bookingSave" << "0046/812" << true << QString();
    QTest::newRow("停钟 dropped, 退钟 lands") << "stopRefund" << "801" << false << QString();
    QTest::newRow("停钟 late, 退钟 first") << "stopRefund" << "802" << true << QString();
    QTest::newRow("新增手牌 dropped, 手牌拆房 into the room lands") << "addCardsSplit" << "213/111" << false << QString();
    QTest::newRow("新增手牌 late, 手牌拆房 into the room first") << "addCardsSplit" << "213/101/0002" << true << QString();
    QTest::newRow("更换房间 dropped, 开房 of its room lands") << "moveOpen" << "102/103" << false << QString();
    QTest::newRow("更换房间 late, 开房 of its room first") << "moveOpen" << "101/106/0032" << true << QString();
    // the save's "orderDate" written otherwise than its lines' "createTime"
    QTest::newRow("消费保存 dropped, 下钟并录单 lands, .000 appended") << "saveBooking" << "0047/813" << false << "ms";
    QTest::newRow("消费保存 late, 下钟并录单 first, ISO") << "saveBooking" << "0048/814" << true << "iso";
    QTest::newRow("下钟并录单 dropped, 消费保存 lands, ISO") << "bookingSave" << "0049/815" << false << "iso";
    QTest::newRow("下钟并录单 late, 消费保存 first, .000 appended") << "bookingSave" << "0050/816" << true << "ms";
    QTest::newRow("消费保存 dropped, 下钟并录单 lands, no time") << "saveBooking" << "0051/817" << false << "epoch";
    QTest::newRow("下钟并录单 dropped, 消费保存 lands, no time") << "bookingSave" << "0052/818" << false << "epoch";
    QTest::newRow("下钟并录单 late, 消费保存 first, no time") << "bookingSave" << "0053/819" << true << "epoch";
    // an answer without an identity: nothing sets the other booking apart, both checks stay in doubt
    QTest::newRow("消费保存 dropped, 下钟并录单 lands, no orderDate") << "saveBooking" << "0207/807" << false << "absent";
    QTest::newRow("下钟并录单 dropped, 消费保存 lands, orderDate empty") << "bookingSave" << "0208/823" << false << "blank";
    QTest::newRow("消费保存 dropped, 下钟并录单 lands, orderDate no time") << "saveBooking" << "0209/824" << false << "garbled";
}

void TestOwnRoads::ownCallMeanwhile()
{
    QFETCH(QString, name);
    QFETCH(QString, where);
    QFETCH(bool, late);
    QFETCH(QString, dateForm);
    QVERIFY(setDateForm(dateForm));
    const Road r = road(name, where);
    m_script = std::make_unique<orvtest::DialogScript>();
    m_script->answerConfirmsOf(MainClass::getInstance());

    const bool sameCall = r.call == r.other;
    const int sentBefore = m_fx->sent(r.call);
    const int appliedBefore = m_fx->applied(r.call);
    const int otherBefore = m_fx->applied(r.other);
    if (late)
        m_fx->applyLate(r.call);
    else
        m_fx->neverApply(r.call);
    m_fx->clearToasts();
    QVERIFY2(sendChecked(name, where), lastWait());
    QVERIFY2(waitFor("the check", [&] { return check(r) && check(r)->state() != orv::PendingOutcome::Sending; }),
             lastWait());
    QVERIFY(back());

    // the terminal's own other call lands
    QVERIFY2(sendOther(name, where), lastWait());
    QVERIFY2(waitFor("the other call applied", [&] { return m_fx->applied(r.other) == otherBefore + 1; }),
             lastWait());
    QVERIFY(back());
    // the terminal knows the other call landed from here on
    const quint64 otherKnown = orv::callsSent();

    if (!late) {
        // never done: at its end the check still guards, and the next touch asks first
        QVERIFY2(waitFor("the check ended unconfirmed",
                         [&] { return check(r) && check(r)->state() == orv::PendingOutcome::Unconfirmed; },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY(check(r)->asksFirst());
        QCOMPARE(saidCount(r.done), 0);
        QVERIFY2(waitFor("the dropped call logged",
                         [&] { return m_fx->sent(r.call) == sentBefore + (sameCall ? 2 : 1); }),
                 lastWait());
        QCOMPARE(m_fx->applied(r.call), appliedBefore + (sameCall ? 1 : 0));
        QCOMPARE(m_fx->applied(r.other), otherBefore + 1);
        return;
    }

    // applied after the terminal gave up, once the check has read the other call's change
    // (lines that no answer's time tells apart are read first: a change made elsewhere)
    if (name == QLatin1String("addTimePlan") || dateForm == QLatin1String("epoch"))
        // ... by a read sent after its answer: one sent before may have been read at the venue before
        // it landed, and what it shows then never tells the two apart (a loaded machine)
        QVERIFY2(waitFor("the other call's change read",
                         [&] {
                             return check(r) && check(r)->elsewhereSeen() > 0 && check(r)->lastReadSeq() > otherKnown;
                         },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(m_fx->release(r.call), lastWait());
    if (r.toldApart) {
        QVERIFY2(waitFor("the late landing said", [&] { return saidCount(r.done) > 0; },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(waitFor("the check gone", [&] { return !check(r); }), lastWait());
        QTest::qWait(300);
        QCOMPARE(saidCount(r.done), 1);
        QCOMPARE(m_fx->applied(r.call), appliedBefore + (sameCall ? 2 : 1));
    } else {
        // the change the check reads can never be told from the other's; the venue refuses it now,
        // or carries it out as things stand (a card already in the room)
        QVERIFY2(waitFor("the check ended in doubt",
                         [&] { return check(r) && check(r)->state() == orv::PendingOutcome::Unconfirmed; },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY(check(r)->changedElsewhere());
        QCOMPARE(saidCount(r.done), 0);
        QVERIFY(m_fx->applied(r.call) <= appliedBefore + 1);
    }
    QCOMPARE(m_fx->sent(r.call), sentBefore + (sameCall ? 2 : 1));
    if (!sameCall)
        QCOMPARE(m_fx->applied(r.other), otherBefore + 1);
}

void TestOwnRoads::confirmedRepeat_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("first");   // the first save lands "before" the repeat's answer, "after" it, "never"
    QTest::addColumn<bool>("restart");    // the program starts again once the repeat is answered

    QTest::newRow("first lands before the repeat's answer") << "0054" << "before" << false;
    QTest::newRow("first lands after the repeat's answer") << "0055" << "after" << false;
    QTest::newRow("first never lands") << "0060" << "never" << false;
    QTest::newRow("first lands after a restart") << "0206" << "after" << true;
}

void TestOwnRoads::confirmedRepeat()
{
    QFETCH(QString, card);
    QFETCH(QString, first);
    QFETCH(bool, restart);
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const QString operation = QStringLiteral("saveOrder");
    const QString target = QStringLiteral("card:") + card;
    const QString twice = orv::pending::landedTwice(QStringLiteral("手牌%1的消费已保存").arg(card), 2);
    const auto watched = [&] {
        for (const orv::PendingOutcome *c : orv::PendingOutcome::firstCallsWatched()) {
            if (c->operation() == operation && c->target() == target)
                return true;
        }
        return false;
    };
    m_script = std::make_unique<orvtest::DialogScript>();
    // a check that has not seen its save reads again soon: the first save's late landing is read
    orv::PendingKnobs::setSlowPace(300);
    const int linesBefore = m_fx->orderLines(card);
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    if (first == QLatin1String("never"))
        m_fx->neverApply(call);
    else
        m_fx->applyLate(call);
    m_fx->clearToasts();
    QVERIFY2(save(card, false), lastWait());
    QVERIFY2(waitFor("the first save unconfirmed",
                     [&] {
                         const orv::PendingOutcome *c = orv::PendingOutcome::find(operation, target);
                         return c && c->state() == orv::PendingOutcome::Unconfirmed;
                     },
                     OutcomeFixture::kCheckEndsWithinMs),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY(back());

    // saved again; in the "before" row the venue holds the repeat, lets the first save go on and,
    // once that has landed, the repeat
    int step = first == QLatin1String("before") ? 0 : 2;
    if (step == 0)
        m_fx->venue.holdNext(call);
    QVERIFY2(saveAgain(card,
                       [&] {
                           if (step == 0 && m_fx->venue.held().count(call) == 2 && releaseFirst(call))
                               step = 1;
                           else if (step == 1 && m_fx->applied(call) == appliedBefore + 1
                                    && m_fx->venue.release(call) == 1)
                               step = 2;
                       }),
             lastWait());
    QCOMPARE(step, 2);
    QVERIFY(m_fx->toasts().contains(QStringLiteral("操作成功")));
    QVERIFY(back());
    // the card is free for the next save; the first save is still watched, stored with its row,
    // unless it landed before the repeat's answer: then the first read after it may have said so
    QVERIFY(!orv::PendingOutcome::find(operation, target));
    const bool saidAlready = saidCount(twice) > 0;
    QVERIFY(first == QLatin1String("before") || !saidAlready);
    if (!saidAlready) {
        QVERIFY(watched());
        QCOMPARE(m_fx->storedStates(), QStringList{QStringLiteral("watched")});
    }
    if (restart) {
        QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
        QVERIFY(!watched());
        QQuickItem *board = m_fx->open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
        QVERIFY2(board, qPrintable(m_fx->error()));
        QVERIFY2(waitFor("the first save watched again", watched), lastWait());
        QVERIFY(!orv::PendingOutcome::find(operation, target));
        QVERIFY(back());
    }
    if (first == QLatin1String("after"))
        QVERIFY2(m_fx->release(call), lastWait());

    if (first == QLatin1String("never")) {
        // nothing to say; a day old, it ends without a word
        QVERIFY2(waitFor("the first save dropped", [&] { return m_fx->sent(call) == sentBefore + 2; }),
                 lastWait());
        const qint64 dayLater = QDateTime::currentMSecsSinceEpoch() + 25LL * 3600 * 1000;
        orv::PendingKnobs::setClock([dayLater] { return dayLater; });
        QVERIFY2(waitFor("the watch ended", [&] { return !watched() && m_fx->storedStates().isEmpty(); }),
                 lastWait());
        QCOMPARE(saidCount(twice), 0);
        QCOMPARE(m_fx->applied(call), appliedBefore + 1);
        QCOMPARE(m_fx->orderLines(card), linesBefore + 1);
        return;
    }
    QVERIFY2(m_fx->waitForToast(twice), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->toastKind(twice), QStringLiteral("error"));
    QVERIFY(!watched());
    QVERIFY(m_fx->storedStates().isEmpty());
    // the card read again: said once, as many lines at the venue as the terminal said booked
    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, *m_script, &screen);
    QVERIFY2(vm, qPrintable(lastWait()));
    QVERIFY2(waitFor("the lines ordered", [&] { return vm->oldItemList()->rowCount() == linesBefore + 2; }),
             lastWait());
    QCOMPARE(saidCount(twice), 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 2);
    QCOMPARE(m_fx->orderLines(card), linesBefore + 2);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// No refusal outlives what tells two calls apart: 加时 lands after the terminal gave up, beside an
// unconfirmed 更改方案 of the same room whose plan sets the hours too; the read showing the hours is
// counted as changed elsewhere. Reads since showing the plan unchanged make the hours 加时's own (said
// done, the next 加时 sent without a question); the plan landing makes it a change made elsewhere (the
// next 加时 asks as usual and is sent).
void TestOwnRoads::refusalEnds_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("planLands");   // 更改方案 applied just after 加时, else dropped

    QTest::newRow("plan unchanged: said done") << "301" << false;
    QTest::newRow("plan changed: changed elsewhere, asked as usual") << "302" << true;
}

void TestOwnRoads::refusalEnds()
{
    QFETCH(QString, room);
    QFETCH(bool, planLands);
    const Road r = road(QStringLiteral("addTimePlan"), room);
    const QString done = QStringLiteral("房间%1已加时1小时").arg(room);
    const QString elsewhere = QStringLiteral("房间%1的时长已被其他操作改变").arg(room);
    const auto plan = [&] { return orv::PendingOutcome::find(QStringLiteral("changePlan"), room); };
    m_script = std::make_unique<orvtest::DialogScript>();
    // checks that have not seen their effect read again soon
    orv::PendingKnobs::setSlowPace(300);
    QVERIFY(!setRoom(room, {{QStringLiteral("status"), QStringLiteral("12")},
                            {QStringLiteral("planNo"), QStringLiteral("P01")},
                            {QStringLiteral("hours"), 2}})
                 .contains(QStringLiteral("error")));
    if (planLands)
        m_fx->applyLate(r.other);
    else
        m_fx->neverApply(r.other);
    m_fx->clearToasts();
    QVERIFY2(sendOther(QStringLiteral("addTimePlan"), room), lastWait());
    QVERIFY2(waitFor("更改方案 unconfirmed",
                     [&] { return plan() && plan()->state() == orv::PendingOutcome::Unconfirmed; },
                     OutcomeFixture::kCheckEndsWithinMs),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY(back());

    const int applied = m_fx->applied(r.call);
    m_fx->applyLate(r.call);
    QVERIFY2(sendChecked(QStringLiteral("addTimePlan"), room), lastWait());
    QVERIFY(back());
    QVERIFY2(m_fx->release(r.call), lastWait());
    if (planLands)
        QVERIFY2(m_fx->release(r.other), lastWait());
    QVERIFY2(waitFor("加时 applied", [&] { return m_fx->applied(r.call) == applied + 1; }), lastWait());

    QString question;
    if (!planLands) {
        // taken for a change made elsewhere first, then for its own by a read of the plan unchanged
        QVERIFY2(waitFor("加时 said done", [&] { return saidCount(done) > 0; }, OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QCOMPARE(saidCount(elsewhere), 1);
        QVERIFY(!check(r));
        QVERIFY2(addTimeAgain(room, nullptr), lastWait());
    } else {
        QVERIFY2(waitFor("更改方案 seen", [&] { return !plan(); }, OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(waitFor("加时 changed elsewhere",
                         [&] { return check(r) && check(r)->asksFirst() && !check(r)->effectMayShow(); },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(addTimeAgain(room, &question), lastWait());
        QVERIFY2(!question.contains(QStringLiteral("可能已包含")), qPrintable(question));
        QCOMPARE(saidCount(done), 0);
    }
    QCOMPARE(m_fx->applied(r.call), applied + 2);
    QVERIFY2(!m_fx->toasts().join('|').contains(QStringLiteral("未再次提交")), qPrintable(m_fx->toasts().join('|')));
}

// A confirmed repeat that itself gets no answer keeps the first call watched, on every counted road
// (a consumption save, 加时, 加钟, a self-service entry, the RuvaZ5 desk's recall): the first call and
// the repeat land in either order, both before one read, one of them or neither. Each landing read apart
// is said once, the second as done twice; both shown by one read cannot be told from another desk's
// change of that size: changed elsewhere, nothing said done. The venue carried out no fewer.
void TestOwnRoads::unansweredRepeat_data()
{
    QTest::addColumn<QString>("road");     // "save", "addTime", "clockAdd", "selfEntry", "recall"
    QTest::addColumn<QString>("target");   // as counted() takes it
    QTest::addColumn<QString>("lands");    // the order the venue carries them out: "first,repeat", ...
    QTest::addColumn<bool>("restart");     // the program starts again once both are in doubt

    QTest::newRow("消费保存: the first lands, then the repeat") << "save" << "0210" << "first,repeat" << false;
    QTest::newRow("消费保存: the repeat lands, then the first") << "save" << "0211" << "repeat,first" << false;
    QTest::newRow("消费保存: both before a read") << "save" << "0212" << "both" << false;
    QTest::newRow("消费保存: the first lands, the repeat never") << "save" << "0213" << "first" << false;
    QTest::newRow("消费保存: neither lands") << "save" << "0214" << "" << false;
    QTest::newRow("消费保存: both land after a restart") << "save" << "0215" << "first,repeat" << true;
    QTest::newRow("加时: the first lands, then the repeat") << "addTime" << "316:0015" << "first,repeat" << false;
    QTest::newRow("加时: the repeat lands, then the first") << "addTime" << "318:0323" << "repeat,first" << false;
    QTest::newRow("加时: neither lands") << "addTime" << "319:0324" << "" << false;
    QTest::newRow("加时: both before a read") << "addTime" << "320:0325" << "both" << false;
    QTest::newRow("加钟: the first lands, then the repeat") << "clockAdd" << "803:S03" << "first,repeat" << false;
    QTest::newRow("加钟: the repeat lands, then the first") << "clockAdd" << "806:S01" << "repeat,first" << false;
    QTest::newRow("加钟: neither lands") << "clockAdd" << "808:S01" << "" << false;
    QTest::newRow("自助录入: the first lands, then the repeat") << "selfEntry" << "0042" << "first,repeat" << false;
    QTest::newRow("自助录入: the repeat lands, then the first") << "selfEntry" << "0039" << "repeat,first" << false;
    QTest::newRow("自助录入: neither lands") << "selfEntry" << "0040" << "" << false;
    QTest::newRow("自助录入: both before a read") << "selfEntry" << "0038" << "both" << false;
    QTest::newRow("重叫: the first lands, then the repeat") << "recall" << "804:0201" << "first,repeat" << false;
    QTest::newRow("重叫: the repeat lands, then the first") << "recall" << "805:0202" << "repeat,first" << false;
    QTest::newRow("重叫: neither lands") << "recall" << "821:0014" << "" << false;
    QTest::newRow("重叫: both before a read") << "recall" << "822:0016" << "both" << false;
}

void TestOwnRoads::unansweredRepeat()
{
    QFETCH(QString, road);
    QFETCH(QString, target);
    QFETCH(QString, lands);
    QFETCH(bool, restart);
    m_script = std::make_unique<orvtest::DialogScript>();
    const Counted r = counted(road, target);
    const QString &call = r.call;
    const QString &done = r.done;
    const QString twice = orv::pending::landedTwice(done, 2);
    const QStringList order = lands.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto check = [&] { return orv::PendingOutcome::find(r.operation, r.key); };
    const auto watched = [&] {
        for (const orv::PendingOutcome *c : orv::PendingOutcome::firstCallsWatched()) {
            if (c->operation() == r.operation && c->target() == r.key)
                return true;
        }
        return false;
    };
    const auto hold = [&](const QString &which) {
        if (order.contains(which) || lands == QLatin1String("both"))
            m_fx->applyLate(call);
        else
            m_fx->neverApply(call);
    };
    // a check that has not seen its effect reads again soon
    orv::PendingKnobs::setSlowPace(300);
    const int appliedBefore = m_fx->applied(call);
    m_fx->clearToasts();

    // the first call without an answer, unconfirmed
    hold(QStringLiteral("first"));
    const Act sent = [&](const std::function<void()> &touch) {
        touch();
        waitFor("the call checked", [&] { return check() && check()->state() != orv::PendingOutcome::Sending; },
                OutcomeFixture::kCheckEndsWithinMs);
    };
    QVERIFY2((r.first ? r.first : r.at)(sent), lastWait());
    QVERIFY2(waitFor("the first call unconfirmed",
                     [&] { return check() && check()->state() == orv::PendingOutcome::Unconfirmed; },
                     OutcomeFixture::kCheckEndsWithinMs),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY(back());

    // sent again, the question confirmed; the repeat gets no answer either
    hold(QStringLiteral("repeat"));
    QString question;
    QVERIFY2(r.at([&](const std::function<void()> &touch) {
        m_fx->answerConfirmation(touch, true, &question);
        waitFor("the repeat checked", [&] {
            return check() && check()->state() != orv::PendingOutcome::Sending && watched();
        }, OutcomeFixture::kCheckEndsWithinMs);
    }),
             lastWait());
    QVERIFY2(question.contains(QStringLiteral("重复")), qPrintable(question));
    QVERIFY2(watched() && check(), qPrintable(m_fx->toasts().join('|')));
    QVERIFY(back());
    if (restart) {
        QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
        QQuickItem *board = m_fx->open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
        QVERIFY2(board, qPrintable(m_fx->error()));
        QVERIFY2(waitFor("both back", [&] { return watched() && check(); }), lastWait());
        QVERIFY(back());
    }

    // the venue carries them out in the row's order, each landing read before the next
    // landings said: done, and the second as done twice (its text names the done text too)
    const auto said = [&] { return saidCount(done); };
    if (lands == QLatin1String("both")) {
        QVERIFY2(m_fx->venue.release(call) == 2, lastWait());
    } else {
        for (const QString &which : order) {
            const int before = said();
            QVERIFY2(releaseFirst(call, which == QLatin1String("repeat")), lastWait());
            QVERIFY2(waitFor("the landing said", [&] { return said() > before; }, OutcomeFixture::kCheckEndsWithinMs),
                     qPrintable(m_fx->toasts().join('|')));
        }
    }
    const int landed = lands == QLatin1String("both") ? 2 : order.size();
    QVERIFY2(waitFor("the venue logged them", [&] { return m_fx->applied(call) == appliedBefore + landed; }),
             lastWait());
    const bool together = lands == QLatin1String("both");
    if (together) {
        QVERIFY2(waitFor("changed elsewhere said",
                         [&] {
                             return !m_fx->toasts().filter(QStringLiteral("已被其他操作改变")).isEmpty();
                         },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
    } else if (landed == 2) {
        QVERIFY2(waitFor("done twice said", [&] { return saidCount(twice) == 1; }, OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(waitFor("nothing left watched", [&] { return !watched() && !check(); }), lastWait());
    } else if (landed == 0) {
        QVERIFY2(waitFor("the repeat unconfirmed",
                         [&] { return check() && check()->state() == orv::PendingOutcome::Unconfirmed; },
                         OutcomeFixture::kCheckEndsWithinMs),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY(watched());
    }
    // a few slow reads more say nothing else (a fixed wait: it proves that nothing happens)
    QTest::qWait(1200);
    QCOMPARE(said(), together ? 0 : landed);
    QCOMPARE(saidCount(twice), landed == 2 && !together ? 1 : 0);
    QCOMPARE(m_fx->applied(call), appliedBefore + landed);
}

bool TestOwnRoads::addTimeAgain(const QString &room, QString *question)
{
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int applied = m_fx->applied(call);
    const bool reached = atRoom(room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                                [&](QQuickItem *, QQuickItem *page) {
                                    const auto touch = [&] { m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton"))); };
                                    if (question)
                                        m_fx->answerConfirmation(touch, true, question);
                                    else
                                        touch();
                                    waitFor("the add applied", [&] { return m_fx->applied(call) == applied + 1; });
                                });
    return reached && m_fx->applied(call) == applied + 1;
}

bool TestOwnRoads::touchWith(const Act &act, QQuickItem *item)
{
    if (!item)
        return false;
    act([this, item] { m_fx->tap(item); });
    return true;
}

Counted TestOwnRoads::counted(const QString &road, const QString &target)
{
    // two parts of the target ("room:card", "staffNo:item", "staffNo:card")
    const QString one = target.section(QLatin1Char(':'), 0, 0);
    const QString two = target.section(QLatin1Char(':'), 1, 1);
    if (road == QLatin1String("save")) {
        // the first save enters its line; the repeat sends the line come back marked
        const auto at = [this, target](const Act &act) {
            QQuickItem *screen = nullptr;
            return m_fx->openCard(target, *m_script, &screen)
                && m_fx->waitForText(screen, "unconfirmedMark", QStringLiteral("服务器未确认"))
                && touchWith(act, m_fx->shown(screen, QStringLiteral("saveButton")));
        };
        return {"/bca01/saveHandCardOrder", "saveOrder", "card:" + target,
                QStringLiteral("手牌%1的消费已保存").arg(target), at,
                [this, target](const Act &) { return save(target, false); }};
    }
    if (road == QLatin1String("addTime")) {
        // one hour on a rest room of two hours with one card
        const auto at = [this, one](const Act &act) {
            bool touched = false;
            return atRoom(one, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                          [&](QQuickItem *, QQuickItem *page) {
                              touched = touchWith(act, m_fx->shown(page, QStringLiteral("confirmButton")));
                          })
                && touched;
        };
        const QJsonObject room{{QStringLiteral("status"), QStringLiteral("12")},
                               {QStringLiteral("planNo"), QStringLiteral("P01")},
                               {QStringLiteral("isSettle"), QStringLiteral("0")},
                               {QStringLiteral("hours"), 2},
                               {QStringLiteral("cards"), QJsonArray{two}}};
        return {"/bba01/restRoomAddTime", "addTime", one, QStringLiteral("房间%1已加时1小时").arg(one), at,
                [this, one, room, at](const Act &act) {
                    return !setRoom(one, room).contains(QStringLiteral("error")) && at(act);
                }};
    }
    if (road == QLatin1String("clockAdd")) {
        // "加钟" under the tile of the item on his clock page
        return {"/bda01/addServer", "clockAdd", one, QStringLiteral("技师%1已加钟").arg(one),
                [this, one, two](const Act &act) {
                    QQuickItem *screen = m_fx->open(QStringLiteral("STAFF_QTZ_CTRL"), one);
                    QQuickItem *page = OutcomeFixture::shown(screen, QStringLiteral("downServerPage"));
                    QQuickItem *grid = OutcomeFixture::shown(page, QStringLiteral("serverGrid"));
                    QQuickItem *add = nullptr;
                    waitFor("加钟 of the item", [&] {
                        QQuickItem *tile = orvtest::viewRow(grid, "itemId", two);
                        return (add = tile ? orvtest::shownButton(tile, QStringLiteral("加钟")) : nullptr);
                    });
                    return touchWith(act, add);
                },
                {}};
    }
    if (road == QLatin1String("selfEntry")) {
        // the card typed on the entry's keypad
        return {"/baa01/selfInput", "selfEntry", target, QStringLiteral("手牌%1已录入").arg(target),
                [this, target](const Act &act) {
                    const QString sums = QStringLiteral("/baa01/getTrmSelfOdrSum");
                    const int loaded = m_fx->sent(sums);
                    QQuickItem *screen = m_fx->openAs(QStringLiteral("SELF_ORDER"), QStringLiteral("0001"),
                                                      QStringLiteral("ROOMINFO_CTRL"));
                    QQuickItem *input = OutcomeFixture::shown(screen, QStringLiteral("inputButton"));
                    if (!input
                        || !waitFor("the sums loaded", [&] { return m_fx->sent(sums) > loaded && input->isEnabled(); }))
                        return false;
                    act([&] {
                        orvtest::whileDialogOpen(m_fx->window(), [&] { m_fx->tap(input); }, [&](QQuickItem *keypad) {
                            for (const QChar &digit : target)
                                m_fx->tap(OutcomeFixture::shown(keypad, QStringLiteral("key_") + digit));
                            m_fx->tap(OutcomeFixture::shown(keypad, QStringLiteral("confirmButton")));
                        });
                    });
                    return true;
                },
                {}};
    }
    // the RuvaZ5 desk's "叫" on the row of the technician called to the card
    return {"/baa01/reruvaZ5Queue", "v5CallGuest", orv::queue::guestTarget(QStringLiteral("1"), two),
            QStringLiteral("技师%1的手牌%2已重叫").arg(one, two),
            [this, one](const Act &act) {
                QQuickItem *screen = m_fx->open(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"),
                                                [this](QQuickItem *s) { m_script->installOn(s); });
                QQuickItem *staff = OutcomeFixture::shown(screen, QStringLiteral("staffList"));
                QQuickItem *recall = nullptr;
                waitFor("叫 on the technician's row", [&] {
                    return inSight(staff, "staffNo", one)
                        && (recall = orvtest::shownButton(orvtest::viewRow(staff, "staffNo", one),
                                                          QStringLiteral("叫")));
                });
                return touchWith(act, recall);
            },
            {}};
}

bool TestOwnRoads::sendChecked(const QString &name, const QString &where)
{
    const QString room = where.section(QLatin1Char('/'), 0, 0);
    const QString other = where.section(QLatin1Char('/'), 1, 1);
    // a card of room `other` added to `room`
    const QString card = where.section(QLatin1Char('/'), 2, 2).isEmpty() ? QStringLiteral("0203")
                                                                        : where.section(QLatin1Char('/'), 2, 2);
    if (name == QLatin1String("cancelLeave"))
        return atRoom(room, QString(), QString(), [&](QQuickItem *dialog, QQuickItem *) {
            m_script->expectDialog(QStringLiteral("confirmDlg"), true);
            if (QQuickItem *menu = m_fx->shown(dialog, QStringLiteral("menuGrid")))
                QMetaObject::invokeMethod(menu, "forceLayout");
            m_fx->tap(m_fx->shown(dialog, QStringLiteral("menu_CANCEL_ROOM")));
            waitFor("the cancel checked", [&] {
                const orv::PendingOutcome *c = orv::PendingOutcome::find(QStringLiteral("cancelRoom"), room);
                return c && c->state() == orv::PendingOutcome::Checking;
            });
        });
    if (name == QLatin1String("addTimePlan")) {
        // its hours plus one are the hours of plan P02
        if (setRoom(room, {{QStringLiteral("hours"), 3}}).contains(QStringLiteral("error")))
            return false;
        return atRoom(room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                      [&](QQuickItem *, QQuickItem *page) {
                          m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
                          m_fx->waitForText(page, QStringLiteral("pendingNote"), orv::pending::kChecking);
                      });
    }
    if (name == QLatin1String("saveBooking"))
        return save(room, false);
    if (name == QLatin1String("bookingSave"))
        return endWithBooking(other, room);
    if (name == QLatin1String("stopRefund")) {
        QQuickItem *screen = m_fx->open(QStringLiteral("STAFF_QTZ_CTRL"), room);
        QQuickItem *page = m_fx->shown(screen, QStringLiteral("downServerPage"));
        if (!page)
            return false;
        m_fx->tap(m_fx->shown(page, QStringLiteral("stopButton")));
        return m_fx->waitForText(page, QStringLiteral("pendingNote"), orv::pending::kChecking);
    }
    if (name == QLatin1String("addCardsSplit"))
        // a card of room `other`, added to `room`
        return atRoom(room, QStringLiteral("ADD_CARD"), QStringLiteral("RoomAddCardsPage"),
                      [&](QQuickItem *, QQuickItem *page) {
                          m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(card));
                          m_fx->tap(m_fx->shown(page, QStringLiteral("cardEntryButton")));
                          QObject *vm = page->property("vm").value<QObject *>();
                          auto *cards = vm->property("pNewCardModel").value<QAbstractItemModel *>();
                          if (!waitFor("the card on the page", [&] { return cards->rowCount() == 1; }))
                              return;
                          m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
                          m_fx->waitForText(page, QStringLiteral("pendingNote"), orv::pending::kChecking);
                      });
    // 更换房间 to the vacant room `other`
    return atRoom(room, QStringLiteral("MASS_CHG_ROOM"), QStringLiteral("MassChgRoomPage"),
                  [&](QQuickItem *, QQuickItem *page) {
                      m_fx->tap(tile(m_fx->shown(page, QStringLiteral("roomGrid")), QStringLiteral("room_"), other));
                      m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
                      m_fx->waitForText(page, QStringLiteral("pendingNote"), orv::pending::kChecking);
                  });
}

bool TestOwnRoads::sendOther(const QString &name, const QString &where)
{
    const QString room = where.section(QLatin1Char('/'), 0, 0);
    const QString other = where.section(QLatin1Char('/'), 1, 1);
    // the card split off (0203) or checked in to the room opened (0031)
    QString card = where.section(QLatin1Char('/'), 2, 2);
    if (card.isEmpty())
        card = name == QLatin1String("addCardsSplit") ? QStringLiteral("0203") : QStringLiteral("0031");
    const auto confirmAndClose = [this](QQuickItem *dialog, QQuickItem *page) {
        const QPointer<QQuickItem> shownDialog(dialog);
        m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
        waitFor("the dialog closed", [&] { return !shownDialog || !orvtest::dialogShown(shownDialog); });
    };
    if (name == QLatin1String("cancelLeave"))
        // every card leaves (in a rest room the first pays)
        return atRoom(room, QStringLiteral("OUT_ROOM"), QStringLiteral("LeaveRoomPage"), confirmAndClose);
    if (name == QLatin1String("addTimePlan"))
        return atRoom(room, QStringLiteral("REST_CHG_PLAN"), QStringLiteral("RestChgPlanPage"),
                      [&](QQuickItem *dialog, QQuickItem *page) {
                          QQuickItem *grid = m_fx->shown(page, QStringLiteral("planGrid"));
                          QMetaObject::invokeMethod(grid, "forceLayout");
                          QQuickItem *plan = nullptr;
                          waitFor("the 4-hour plan", [&] {
                              for (QQuickItem *item : orvtest::shownItems(grid)) {
                                  if (item->objectName().startsWith(QLatin1String("plan_"))
                                      && !OutcomeFixture::texts(item, QStringLiteral("planName")).isEmpty()
                                      && OutcomeFixture::texts(item, QStringLiteral("planName"))
                                             .first()
                                             .contains(QStringLiteral("4小时")))
                                      return (plan = item) != nullptr;
                              }
                              return false;
                          });
                          if (!plan)
                              return;
                          m_fx->tap(plan);
                          confirmAndClose(dialog, page);
                      });
    if (name == QLatin1String("saveBooking"))
        return endWithBooking(other, room);
    if (name == QLatin1String("bookingSave"))
        return save(room, true);
    if (name == QLatin1String("stopRefund")) {
        // the running clock's one line refunded: the clock stops, the page goes
        QQuickItem *screen = m_fx->open(QStringLiteral("STAFF_QTZ_CTRL"), room);
        QQuickItem *page = m_fx->shown(screen, QStringLiteral("downServerPage"));
        QQuickItem *refund = page ? m_fx->shown(page, QStringLiteral("refundButton")) : nullptr;
        if (!refund)
            return false;
        m_fx->tap(refund);
        return waitFor("the refund said", [&] { return m_fx->toasts().contains(QStringLiteral("退钟成功")); });
    }
    if (name == QLatin1String("addCardsSplit"))
        // the card split off `other` into `room`
        return atRoom(other, QStringLiteral("UNPACK_ROOM"), QStringLiteral("RoomCardSplitPage"),
                      [&](QQuickItem *dialog, QQuickItem *page) {
                          m_fx->tap(m_fx->shown(page, QStringLiteral("card_") + card));
                          m_fx->tap(tile(m_fx->shown(page, QStringLiteral("roomGrid")), QStringLiteral("room_"), room));
                          confirmAndClose(dialog, page);
                      });
    // 开房 of the room the move went to, with a card checked in and in no room
    return atRoom(
        other, QStringLiteral("MASS_ROOM"), QStringLiteral("OpenMassPage"),
        [&](QQuickItem *dialog, QQuickItem *page) {
            m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(card));
            m_fx->tap(m_fx->shown(page, QStringLiteral("cardEntryButton")));
            QObject *vm = page->property("vm").value<QObject *>();
            auto *cards = vm->property("pCardListModel").value<QAbstractItemModel *>();
            if (waitFor("the card on the page", [&] { return cards->rowCount() == 1; }))
                confirmAndClose(dialog, page);
        },
        QStringLiteral("openRoomDlg"));
}

bool TestOwnRoads::saveAgain(const QString &card, const std::function<void()> &meanwhile)
{
    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, *m_script, &screen);
    if (!vm || !m_fx->waitForText(screen, "unconfirmedMark", QStringLiteral("服务器未确认"))
        || vm->newItemList()->rowCount() != 1)
        return false;
    m_script->expectDialog("numKeyDlg", QVariantMap{{"dlgResult", false}});   // the next card, after the save
    // what the venue does while the repeat waits for its answer, polled from inside its wait
    QTimer venueSide;
    venueSide.setInterval(20);
    QObject::connect(&venueSide, &QTimer::timeout, meanwhile);
    venueSide.start();
    QString question;
    if (!m_fx->answerConfirmation([&] { m_fx->tap(m_fx->shown(screen, "saveButton")); }, true, &question)
        || !question.contains(QStringLiteral("重复记账")))
        return false;
    return waitFor("the repeat saved", [&] { return vm->cardNo().isEmpty(); }, OutcomeFixture::kCheckEndsWithinMs);
}

bool TestOwnRoads::releaseFirst(const QString &call, bool last) const
{
    qint64 first = 0;
    for (const QJsonValue &v : m_fx->venue.control("GET", QStringLiteral("held")).value(QStringLiteral("held")).toArray()) {
        const QJsonObject held = v.toObject();
        const qint64 id = held.value(QStringLiteral("id")).toVariant().toLongLong();
        if (held.value(QStringLiteral("path")).toString() == call && (first == 0 || (last ? id > first : id < first)))
            first = id;
    }
    return first > 0
        && m_fx->venue.control("POST", QStringLiteral("release"), {{QStringLiteral("id"), first}})
                   .value(QStringLiteral("released"))
                   .toInt()
        == 1;
}

bool TestOwnRoads::atRoom(const QString &room, const QString &action, const QString &pageName,
                          const std::function<void(QQuickItem *dialog, QQuickItem *page)> &inside,
                          const QString &dialogName)
{
    return m_fx->atRoom(room, dialogName, action, pageName, *m_script,
                        [&](QObject *, QQuickItem *dialog, QQuickItem *page) { inside(dialog, page); });
}

QQuickItem *TestOwnRoads::tile(QQuickItem *grid, const QString &prefix, const QString &key) const
{
    const QByteArray role = grid ? grid->property("keyRole").toString().toUtf8() : QByteArray();
    if (!inSight(grid, role.isEmpty() ? QByteArray("tempId") : role, key))
        return nullptr;
    return OutcomeFixture::shown(grid, prefix + key);
}

bool TestOwnRoads::inSight(QQuickItem *view, const QByteArray &role, const QString &value) const
{
    auto *model = view ? view->property("model").value<QAbstractItemModel *>() : nullptr;
    if (!model)
        return false;
    const int keyRole = model->roleNames().key(role, -1);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(keyRole).toString() == value) {
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
            return true;
        }
    }
    return true;   // not listed (yet): the caller's wait says so
}

bool TestOwnRoads::save(const QString &card, bool lands)
{
    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, *m_script, &screen);
    if (!vm)
        return false;
    const int water = vm->itemList()->indexOf(QStringLiteral("1005"));
    QQuickItem *grid = m_fx->shown(screen, QStringLiteral("itemGrid"));
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, water), Q_ARG(int, 0));
    m_fx->tap(m_fx->shown(grid, QStringLiteral("itemTile_%1").arg(water)));
    if (!waitFor("the line entered", [&] { return vm->newItemList()->rowCount() == 1; }))
        return false;
    if (lands)
        m_script->expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{QStringLiteral("dlgResult"), false}});
    m_fx->tap(m_fx->shown(screen, QStringLiteral("saveButton")));
    return waitFor("the save ended", [&] {
        return vm->newItemList()->rowCount() == 0 && vm->isEnabled();
    });
}

bool TestOwnRoads::endWithBooking(const QString &tech, const QString &card)
{
    QPointer<QQuickItem> start = m_fx->openAs(QStringLiteral("NO_ITEM_SERVER"), tech, QStringLiteral("STAFF_QTZ_CTRL"));
    if (QQuickItem *startButton = OutcomeFixture::shown(start, QStringLiteral("startButton")))
        m_fx->tap(startButton);
    if (!waitFor("the start page to close", [&] { return !start || m_fx->program->currentScreen() != start; })
        || !m_fx->program->settle())
        return false;
    QQuickItem *screen = m_fx->openAs(QStringLiteral("NO_ITEM_SERVER"), tech, QStringLiteral("STAFF_QTZ_CTRL"));
    QQuickItem *page = OutcomeFixture::shown(screen, QStringLiteral("endServerPage"));
    if (!page || !m_script->installOn(page))
        return false;
    QQuickItem *grid = OutcomeFixture::shown(page, QStringLiteral("itemGrid"));
    QQuickItem *tile = nullptr;
    if (!waitFor("矿泉水 on the end page", [&] { return (tile = orvtest::viewRow(grid, "itemId", QStringLiteral("1005"))); }))
        return false;
    QQuickItem *lines = OutcomeFixture::shown(page, QStringLiteral("newLines"));
    m_fx->tap(tile);
    if (!waitFor("the line entered", [&] { return lines->property("count").toInt() == 1; }))
        return false;
    m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(card));
    m_fx->tap(OutcomeFixture::shown(page, QStringLiteral("cardField")));
    QObject *endVm = page->property("endVm").value<QObject *>();
    if (!waitFor("the card looked up", [&] { return endVm->property("cardNo") == card; }))
        return false;
    m_fx->tap(OutcomeFixture::shown(page, QStringLiteral("bookEnd")));
    // booked, the page closes; without an answer its lines wait with the check
    return waitFor("the booking sent", [&] {
        return m_fx->program->currentScreen() != screen || lines->property("count").toInt() == 0;
    });
}

// The check of a self-service entry sees it: the sums load again as the program's own work, held by
// the venue while the operator types a card on the keypad, and answered "1021". Every digit lands
// once, in order; no supervisor keypad opens.
void TestOwnRoads::verdictReloadLetsDigitsThrough()
{
    const QString entry = QStringLiteral("/baa01/selfInput");
    const QString sums = QStringLiteral("/baa01/getTrmSelfOdrSum");
    QSignalSpy asked(DlgManager::getInstance(), &DlgManager::authSignal);
    // a supervisor keypad nobody asked for is closed again (noted by `asked`)
    QTimer supervisorGone;
    supervisorGone.setInterval(100);
    connect(&supervisorGone, &QTimer::timeout, [] {
        if (!DlgManager::getInstance()->isWaiting())
            return;
        for (QQuickWindow *window : orvtest::shownWindows()) {
            if (window->property("userNo").isValid() && window->property("step").isValid())
                window->setVisible(false);   // cancelled, as its own control would
        }
    });
    supervisorGone.start();
    QQuickItem *screen =
        m_fx->openAs(QStringLiteral("SELF_ORDER"), QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL"));
    QQuickItem *input = OutcomeFixture::shown(screen, QStringLiteral("inputButton"));
    QVERIFY2(input && waitFor("the sums loaded", [&] { return m_fx->sent(sums) > 0 && input->isEnabled(); }),
             lastWait());
    const auto typeOn = [this](QQuickItem *keypad, const QString &digits) {
        for (const QChar &digit : digits)
            m_fx->tap(OutcomeFixture::shown(keypad, QStringLiteral("key_") + digit));
    };
    const auto field = [](QQuickItem *keypad) {
        QQuickItem *entered = OutcomeFixture::shown(keypad, QStringLiteral("entryField"));
        return entered ? entered->property("text").toString() : QString();
    };

    // an entry of card 0041 without an answer, unconfirmed at once and read again every 300 ms (from
    // inside the keypad's wait too)
    orv::PendingKnobs::setSchedule({0});
    orv::PendingKnobs::setSlowPace(300);
    const auto restore = qScopeGuard([] {
        orv::PendingKnobs::setSchedule(OutcomeFixture::schedule());
        orv::PendingKnobs::setSlowPace(0);
        libcurl::Limits limits = libcurl::limits();
        limits.totalTimeoutMs = OutcomeFixture::kTimeLimitMs;
        libcurl::setLimits(limits);
    });
    m_fx->applyLate(entry);
    QVERIFY(orvtest::whileDialogOpen(
        m_fx->window(), [&] { m_fx->tap(input); },
        [&](QQuickItem *keypad) {
            typeOn(keypad, QStringLiteral("0041"));
            m_fx->tap(OutcomeFixture::shown(keypad, QStringLiteral("confirmButton")));
        }));
    QVERIFY2(waitFor("the entry checked",
                     [&] {
                         const orv::PendingOutcome *c =
                             orv::PendingOutcome::find(QStringLiteral("selfEntry"), QStringLiteral("0041"));
                         return c && c->state() == orv::PendingOutcome::Unconfirmed;
                     }),
             lastWait());

    // the keypad open again; the entry lands, the check sees it, its reload waits at the venue
    const int sumsBefore = m_fx->sent(sums);
    m_fx->venue.control("POST", QStringLiteral("auth"), {{QStringLiteral("path"), sums}});
    m_fx->applyLate(sums);
    QString typed;
    bool reloadHeld = false;
    bool reloadWaits = false;
    // the reload waits for as long as the venue holds it
    libcurl::Limits patient = libcurl::limits();
    patient.totalTimeoutMs = 60000;
    libcurl::setLimits(patient);
    QVERIFY(orvtest::whileDialogOpen(
        m_fx->window(), [&] { m_fx->tap(input); },
        [&](QQuickItem *keypad) {
            // the digits are typed from inside the reload's wait, once the venue holds it, as a
            // person's touches come while it waits
            QTimer person;
            person.setInterval(20);
            QObject::connect(&person, &QTimer::timeout, [&] {
                if (reloadHeld || !m_fx->held(sums))
                    return;
                reloadHeld = true;
                person.stop();
                reloadWaits = ModalLevels::innermostIsWait();
                typeOn(keypad, QStringLiteral("1203"));
                QTest::qWait(100);
                typed = field(keypad);
                m_fx->venue.release(sums);
            });
            QVERIFY2(m_fx->release(entry), lastWait());
            person.start();
            QVERIFY2(waitFor("the reload answered", [&] { return m_fx->sent(sums) > sumsBefore; },
                             OutcomeFixture::kCheckEndsWithinMs),
                     lastWait());
            QTest::qWait(200);
            m_fx->tap(OutcomeFixture::shown(keypad, QStringLiteral("cancelButton")));
        }));
    m_fx->clearFault(sums);
    QVERIFY2(reloadHeld, lastWait());
    QVERIFY(reloadWaits);
    QCOMPARE(typed, QStringLiteral("1203"));
    QCOMPARE(asked.count(), 0);
    QVERIFY(m_fx->toasts().contains(QStringLiteral("手牌0041已录入")));
}

QTEST_MAIN(TestOwnRoads)
#include "tst_ownroads.moc"
