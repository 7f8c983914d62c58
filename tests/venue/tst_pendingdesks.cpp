// The clock screens and the two queue desks when a call that changes state gets no answer, through
// the program's own window against the local venue, touched as a person does: the terminal gives
// up after its (shortened) time limit, the venue holds the call and applies it once the test has
// seen the time-out's effects, or drops it before it acts, and nothing holds the terminal's checks
// back.
//
// One row per call: what the screen says at the time-out (no invitation to send again), a second
// touch while the check runs (nothing sent), what the screen shows once the venue has applied it
// (done, and the receipt that was not printed), how often the venue applied it (once). A row per
// class where the venue never applies it: after the last probe "服务器未确认该操作", one repeat
// behind the confirmation that it may be booked twice, applied once.
#include "DialogScript.h"
#include "ItemFind.h"
#include "ItemWalk.h"
#include "LocalVenue.h"
#include "OutcomeFixture.h"
#include "ProgramWindow.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/Ask.h"
#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/MyMessage.h"
#include "common/LocalSettings.h"
#include "common/TouchSteps.h"
#include "modules/module6/EndServerVm.h"
#include "modules/queuedesk/QueueDesk.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "services/Baa01Service.h"
#include "services/Bda02Service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

using Fixture = orvtest::OutcomeFixture;
constexpr int kCheckEndsWithinMs = Fixture::kCheckEndsWithinMs;

// -- the screen as a person sees it

QQuickItem *shown(QQuickItem *root, const QString &name)
{
    return Fixture::shown(root, name);
}

// What the pending notes under `root` say.
QStringList notes(QQuickItem *root)
{
    return Fixture::texts(root, QStringLiteral("pendingNote"));
}

// A note says `note`: as it stands, or after the operation and target it names (a desk's line,
// "取消排队（手牌0020）：结果未知，正在核对…").
bool says(const QStringList &notes, const QString &note)
{
    for (const QString &line : notes) {
        if (line == note || line.endsWith(QStringLiteral("：") + note))
            return true;
    }
    return false;
}

// A touch on `item` from inside the wait of the dialog it belongs to: the press and release go to
// its window at once, as the dialog's own loop would hand them over, without the extra round of
// events a test click runs (in which the dialog, hidden by the touch, would already be destroyed
// when its caller takes its result).
void touchInDialog(QQuickItem *item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = item->window()->mapToGlobal(at.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QGuiApplication::sendEvent(item->window(), &press);
    QGuiApplication::sendEvent(item->window(), &release);
}

int countOf(QQuickItem *list)
{
    return list ? list->property("count").toInt() : -1;
}

// Sentences that offer the call again or state an outcome the server has not shown.
bool invitesRepeat(const QString &toast)
{
    return toast.contains(QStringLiteral("重新")) || toast.contains(QStringLiteral("请核对后再操作"))
        || toast.contains(QStringLiteral("未停钟")) || toast.contains(QStringLiteral("可再次"));
}

// Where a row's call is sent from, reached as a person reaches it.
struct Place
{
    QPointer<QQuickItem> root;    // the screen that shows the target
    std::function<void()> send;   // the touch that sends the call
    std::function<bool()> done;   // the screen shows the call as done
    std::function<bool()> once;   // the venue's state shows the call applied once
};

// Waits until a pending note on the place's screen says `note`.
bool noteSays(const Place &place, const QString &note)
{
    return waitFor(
        QStringLiteral("the note \"%1\"").arg(note), [&] { return says(notes(place.root), note); },
        kCheckEndsWithinMs);
}

}   // namespace

class TestPendingDesks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appliedLate_data();
    void appliedLate();
    void neverApplied_data();
    void neverApplied();
    void unreadBaseline_data();
    void unreadBaseline();
    void anotherDeskAdds_data();
    void anotherDeskAdds();
    void secondGuestAdded();
    void refreshSpoiledAfterAdd();
    void restartDuringCheck_data();
    void restartDuringCheck();
    void bookingReadsItsCard_data();
    void bookingReadsItsCard();
    void dayOldBookingKeepsItsLines();
    void loneEntryCancelReadEmpty();
    void addWithoutTechnicians();
    void lateCallAfterNewLogin();
    void reopenedDeskShowsItsCheck_data();
    void reopenedDeskShowsItsCheck();
    void callSeenWhereItLands_data();
    void callSeenWhereItLands();
    void recallReadsItsCard();
    void deskLoadSeesCall();
    void ownCallLandsMeanwhile_data();
    void ownCallLandsMeanwhile();
    void recallRepeatBelowItsCheck();

private:
    // Reaches the place of `row`; false (with the reason in lastWait or the fixture) when not.
    bool reach(const QString &row, Place &place);
    bool atClock(Place &place, const QString &row);
    // `tech` started a service without items; its end page with one item chosen (none when not
    // `choose`) and card 0043 entered.
    bool atEndWithItems(Place &place, const QString &tech = QStringLiteral("809"), bool choose = true);
    bool atBathDesk(Place &place, const QString &row);
    bool atServiceDesk(Place &place, const QString &row);
    // The RuvaZ5 desk's add dialog, opened by 加入排队 (the desk without a dialog script), the
    // first item chosen; `inside` runs in the dialog's wait. `type(card)` types a card into it.
    bool inAddDialog(const std::function<void(QQuickItem *dialog, QObject *vm,
                                              const std::function<void(const QString &card)> &type)> &inside);
    bool screenGone(const QPointer<QQuickItem> &screen) const
    {
        return !screen || m_fx->program->currentScreen() != screen;
    }

    std::unique_ptr<Fixture> m_fx;
    std::unique_ptr<orvtest::DialogScript> m_script;
};

void TestPendingDesks::init()
{
    m_fx = std::make_unique<Fixture>();
    // one copy of each technician receipt: the screens say when one was not printed
    QVERIFY2(m_fx->start({{QStringLiteral("stop_server_print_count"), QStringLiteral("1")}}),
             qPrintable(m_fx->error()));
    m_script = std::make_unique<orvtest::DialogScript>();
}

void TestPendingDesks::cleanup()
{
    m_fx.reset();
    m_script.reset();
}

bool TestPendingDesks::reach(const QString &row, Place &place)
{
    if (row.startsWith(QLatin1String("clock")))
        return atClock(place, row);
    if (row == QLatin1String("endWithItems"))
        return atEndWithItems(place);
    if (row.startsWith(QLatin1String("bath")))
        return atBathDesk(place, row);
    return atServiceDesk(place, row);
}

// Technician 801's running clock (item S01, one line).
bool TestPendingDesks::atClock(Place &place, const QString &row)
{
    const QString tech = QStringLiteral("801");
    QQuickItem *screen = m_fx->open(QStringLiteral("STAFF_QTZ_CTRL"), tech);
    QQuickItem *page = shown(screen, QStringLiteral("downServerPage"));
    QQuickItem *lines = shown(page, QStringLiteral("runningLines"));
    if (!page || !waitFor("the running line", [&] { return countOf(lines) == 1; }))
        return false;
    place.root = screen;
    const QPointer<QQuickItem> screenAlive(screen);
    if (row == QLatin1String("clockStop")) {
        place.send = [page = QPointer<QQuickItem>(page)] {
            if (page)
                orvtest::tap(shown(page, QStringLiteral("stopButton")));
        };
        place.done = [this, screenAlive] { return screenGone(screenAlive); };
        place.once = [this, tech] {
            return m_fx->record(QStringLiteral("staff"), QStringLiteral("staffNo"), tech)
                       .value(QStringLiteral("workStatus"))
                       .toString()
                == QLatin1String("1");
        };
        return true;
    }
    // "加钟" under the tile of S01
    place.send = [grid = QPointer<QQuickItem>(shown(page, QStringLiteral("serverGrid")))] {
        QQuickItem *tile = orvtest::viewRow(grid, "itemId", QStringLiteral("S01"));
        if (QQuickItem *add = tile ? orvtest::shownButton(tile, QStringLiteral("加钟")) : nullptr)
            orvtest::tap(add);
    };
    place.done = [lines = QPointer<QQuickItem>(lines)] { return countOf(lines) == 2; };
    place.once = [lines = QPointer<QQuickItem>(lines)] {
        return countOf(lines) == 2;
    };   // read from the venue
    return true;
}

bool TestPendingDesks::atEndWithItems(Place &place, const QString &tech, bool choose)
{
    const QString card = QStringLiteral("0043");
    QPointer<QQuickItem> start =
        m_fx->openAs(QStringLiteral("NO_ITEM_SERVER"), tech, QStringLiteral("STAFF_QTZ_CTRL"));
    if (QQuickItem *startButton = shown(start, QStringLiteral("startButton")))
        orvtest::tap(startButton);
    if (!waitFor("the start page to close", [&] { return screenGone(start); }) || !m_fx->program->settle())
        return false;
    QQuickItem *screen =
        m_fx->openAs(QStringLiteral("NO_ITEM_SERVER"), tech, QStringLiteral("STAFF_QTZ_CTRL"));
    QQuickItem *page = shown(screen, QStringLiteral("endServerPage"));
    if (!page || !m_script->installOn(page))
        return false;
    if (choose) {
        // the category of technician items (its first is shown first)
        QQuickItem *grid = shown(page, QStringLiteral("itemGrid"));
        QQuickItem *chip = nullptr;
        waitFor("the category 技师项目", [&] {
            for (QQuickItem *item : orvtest::shownItems(page)) {
                if (item->objectName().startsWith(QLatin1String("chip_"))
                    && item->property("typeId") == QStringLiteral("T5"))
                    return (chip = item) != nullptr;
            }
            return false;
        });
        if (!chip)
            return false;
        orvtest::tap(chip);
        if (!waitFor("the technician items", [&] { return countOf(grid) == 2; }))
            return false;
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
        QQuickItem *lines = shown(page, QStringLiteral("newLines"));
        orvtest::tap(tile);
        if (!waitFor("the chosen line", [&] { return countOf(lines) == 1; }))
            return false;
    }
    m_script->expectDialog(
        QStringLiteral("numKeyDlg"),
        QVariantMap{{"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", card}});
    orvtest::tap(shown(page, QStringLiteral("cardField")));
    if (!waitFor("the card looked up",
                 [&] { return page->property("endVm").value<QObject *>()->property("cardNo") == card; }))
        return false;

    const int ordered = m_fx->orderLines(card);
    place.root = screen;
    place.send = [page = QPointer<QQuickItem>(page)] {
        if (page)
            orvtest::tap(shown(page, QStringLiteral("bookEnd")));
    };
    const QPointer<QQuickItem> screenAlive(screen);
    place.done = [this, screenAlive] { return screenGone(screenAlive); };
    place.once = [this, card, ordered] { return m_fx->orderLines(card) == ordered + 1; };
    return true;
}

// Station 1's bath-assistance queue: 0020, 0021, 0022, 0322 waiting, 0023 waiting first.
bool TestPendingDesks::atBathDesk(Place &place, const QString &row)
{
    QQuickItem *screen = m_fx->open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"),
                                    [this](QQuickItem *s) { m_script->installOn(s); });
    QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
    QQuickItem *called = shown(screen, QStringLiteral("callList"));
    if (!waitFor("the waiting guests", [&] { return countOf(normal) == 4 && countOf(called) == 0; }))
        return false;
    place.root = screen;
    if (row == QLatin1String("bathSwipe")) {
        // card 0024 swiped on the desk's reader: its chip's number, as the reader hands it over
        QObject *vm = screen->property("vm").value<QObject *>();
        place.send = [vm = QPointer<QObject>(vm)] {
            if (vm)
                QMetaObject::invokeMethod(vm, "addQuene", Q_ARG(QString, QString()),
                                          Q_ARG(QString, QStringLiteral("3A100018")));
        };
        place.done = [normal = QPointer<QQuickItem>(normal)] { return countOf(normal) == 5; };
        place.once = [this] {
            int n = 0;
            for (const QJsonValue &v : m_fx->part(QStringLiteral("queues")))
                n += v.toObject().value(QStringLiteral("cardNo")).toString() == QLatin1String("0024");
            return n == 1;
        };
        return true;
    }
    const int calls = row == QLatin1String("bathCallMany") ? 2 : 1;
    if (calls == 2)
        m_script->expectDialog(QStringLiteral("numDlg"), QVariantMap{{"dlgResult", true}, {"num", "2"}});
    const QString name = calls == 2 ? QStringLiteral("callMoreButton") : QStringLiteral("callNextButton");
    place.send = [screen = QPointer<QQuickItem>(screen), name] {
        if (screen)
            orvtest::tap(shown(screen, name));
    };
    place.done = [called = QPointer<QQuickItem>(called), calls] { return countOf(called) == calls; };
    place.once = [this, calls] {
        int n = 0;
        for (const QJsonValue &v : m_fx->part(QStringLiteral("queues"))) {
            const QJsonObject e = v.toObject();
            n += e.value(QStringLiteral("queue")).toString() == QLatin1String("bath_1")
                && e.value(QStringLiteral("callCount")).toInt() > 0;
        }
        return n == calls;
    };
    return true;
}

// The RuvaZ5 desk: 0030 and 0031 in the rotation, 0204 waiting for technician 805, technician 804
// called to 0201.
bool TestPendingDesks::atServiceDesk(Place &place, const QString &row)
{
    QQuickItem *screen = m_fx->open(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"),
                                    [this](QQuickItem *s) { m_script->installOn(s); });
    QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
    QQuickItem *chosen = shown(screen, QStringLiteral("heighList"));
    QQuickItem *staff = shown(screen, QStringLiteral("staffList"));
    if (!waitFor("the waiting guests", [&] { return countOf(normal) == 2 && countOf(chosen) == 1; }))
        return false;
    place.root = screen;
    if (row == QLatin1String("serviceCallNext")) {
        m_script->expectDialog(QStringLiteral("roomSelectDlg"),
                               QVariantMap{{"dlgResult", true}, {"roomNo", "101"}});
        place.send = [screen = QPointer<QQuickItem>(screen)] {
            if (screen)
                orvtest::tap(shown(screen, QStringLiteral("callNextButton")));
        };
        place.done = [chosen = QPointer<QQuickItem>(chosen)] { return countOf(chosen) == 0; };
        place.once = [this] {
            return m_fx->record(QStringLiteral("staff"), QStringLiteral("staffNo"), QStringLiteral("805"))
                       .value(QStringLiteral("workStatus"))
                       .toString()
                == QLatin1String("4")
                && m_fx->record(QStringLiteral("staff"), QStringLiteral("staffNo"), QStringLiteral("805"))
                       .value(QStringLiteral("cardNo"))
                       .toString()
                == QLatin1String("0204");
        };
        return true;
    }
    if (row == QLatin1String("serviceSort")) {
        // "上" on 0031, second in the rotation
        place.send = [normal = QPointer<QQuickItem>(normal)] {
            if (QQuickItem *up =
                    orvtest::shownButton(orvtest::viewRow(normal, "cardNo", QStringLiteral("0031")), QStringLiteral("上")))
                orvtest::tap(up);
        };
        place.done = [normal = QPointer<QQuickItem>(normal)] {
            QQuickItem *first = nullptr;
            if (normal)
                QMetaObject::invokeMethod(normal, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first),
                                          Q_ARG(int, 0));
            return first && first->property("cardNo").toString() == QLatin1String("0031");
        };
        place.once = [] { return true; };   // the order shows it; applied() counts it
        return true;
    }
    if (row == QLatin1String("servicePass")) {
        // "过" on technician 804's row, confirmed: his call to 0201 is passed
        m_script->expectDialog(QStringLiteral("confirmDlg"), true);
        place.send = [staff = QPointer<QQuickItem>(staff)] {
            if (QQuickItem *pass = orvtest::shownButton(
                    orvtest::viewRow(staff, "staffNo", QStringLiteral("804")), QStringLiteral("过")))
                orvtest::tap(pass);
        };
        place.done = [] { return false; };
        place.once = [] { return true; };
        return true;
    }
    // "叫" on technician 804's row: the call is repeated, no list changes
    const bool silent = row == QLatin1String("serviceRecallSilent");
    place.send = [this, silent, staff = QPointer<QQuickItem>(staff)] {
        if (silent)
            m_fx->venue.control("POST", QStringLiteral("stream"),
                                {{QStringLiteral("action"), QStringLiteral("silence")}});
        if (QQuickItem *call = orvtest::shownButton(orvtest::viewRow(staff, "staffNo", QStringLiteral("804")), QStringLiteral("叫")))
            orvtest::tap(call);
    };
    place.done = [screen = QPointer<QQuickItem>(screen)] {
        return says(notes(screen), QStringLiteral("技师804的手牌0201已重叫"));
    };
    place.once = [] { return true; };
    return true;
}

void TestPendingDesks::appliedLate_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("heading");      // how the check names operation and target
    QTest::addColumn<QString>("doneNote");     // said once the venue's change shows
    QTest::addColumn<bool>("repeatRefused");   // a second touch is answered with a message (the
                                               // control stays enabled); else the control is disabled

    QTest::newRow("clock stop") << "clockStop"
                                << "/bda01/endServer"
                                << "停钟（技师801）"
                                << "技师801已停钟，工作凭证未打印" << false;
    QTest::newRow("add clock item") << "clockAdd"
                                    << "/bda01/addServer"
                                    << "加钟（技师801）"
                                    << "技师801已加钟" << false;
    QTest::newRow("end with items (saveBatch)")
        << "endWithItems"
        << "/bca01/saveHandCardOrder"
        << "下钟录单（手牌0043）"
        << "手牌0043的项目已录入，技师809已下钟，结钟单未打印" << false;
    QTest::newRow("bath call next") << "bathCallNext"
                                    << "/baa01/callNextBathQueue"
                                    << "叫号（助浴队列）"
                                    << "助浴队列已叫号" << false;
    QTest::newRow("bath call many") << "bathCallMany"
                                    << "/baa01/callNextBathQueue"
                                    << "叫号（助浴队列）"
                                    << "助浴队列已叫号" << false;
    QTest::newRow("RuvaZ5 call next") << "serviceCallNext"
                                      << "/baa01/callNextRuvaZ5Queue"
                                      << "叫号（服务叫号队列）"
                                      << "服务叫号队列已叫号" << false;
    QTest::newRow("RuvaZ5 sort") << "serviceSort"
                                 << "/baa01/sortRuvaZ5Queue"
                                 << "排序（手牌0031）"
                                 << "手牌0031已调整" << true;
    QTest::newRow("RuvaZ5 recall") << "serviceRecall"
                                   << "/baa01/reruvaZ5Queue"
                                   << "叫号（技师804的手牌0201）"
                                   << "技师804的手牌0201已重叫" << true;
    // the push streams silent from the touch on: the server's call record shows the recall
    QTest::newRow("RuvaZ5 recall, stream silent") << "serviceRecallSilent"
                                                  << "/baa01/reruvaZ5Queue"
                                                  << "叫号（技师804的手牌0201）"
                                                  << "技师804的手牌0201已重叫" << true;
    // swiped: nothing reads the card before the add, so until a read names it the time-out's toast
    // names it by its chip's tail, as the note does; the check's read then gives its number
    QTest::newRow("bath add by card") << "bathSwipe"
                                      << "/baa01/addBathQueue"
                                      << "加入排队（芯片尾号0018的手牌）"
                                      << "手牌0024已加入排队" << true;
}

void TestPendingDesks::appliedLate()
{
    QFETCH(QString, row);
    QFETCH(QString, call);
    QFETCH(QString, heading);
    QFETCH(QString, doneNote);
    QFETCH(bool, repeatRefused);

    Place place;
    QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    m_fx->applyLate(call);
    m_fx->clearToasts();
    place.send();

    // at the time-out: the target says the outcome is being checked, nothing offers a repeat
    QVERIFY2(noteSays(place, orv::pending::kChecking), lastWait());
    QVERIFY2(m_fx->toasts().contains(heading + QStringLiteral("：") + orv::pending::kChecking),
             qPrintable(m_fx->toasts().join('|')));
    for (const QString &toast : m_fx->toasts())
        QVERIFY2(!invitesRepeat(toast), qPrintable(toast));
    // a note that names the target names it as the toast does
    for (const QString &note : notes(place.root)) {
        if (note.endsWith(QStringLiteral("：") + orv::pending::kChecking))
            QCOMPARE(note, heading + QStringLiteral("：") + orv::pending::kChecking);
    }
    QCOMPARE(m_fx->applied(call), 0);

    // a second touch while the check runs sends nothing (counted below: the venue logs the
    // held call once it has applied it)
    m_fx->clearToasts();
    place.send();
    if (repeatRefused)
        QVERIFY2(m_fx->waitForToast(heading + QStringLiteral("：正在核对上次操作的结果，请稍候")),
                 qPrintable(m_fx->toasts().join('|')));
    else
        QTest::qWait(300);   // proves that the second touch sends nothing

    // nothing is said done while the venue holds it
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    QCOMPARE(m_fx->applied(call), 0);

    // the venue applies it: the screen shows it done and says which receipt was not printed
    QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(waitFor("the call done on the screen", place.done, kCheckEndsWithinMs), lastWait());
    QVERIFY2(waitFor(
                 QStringLiteral("the toast \"%1\"").arg(doneNote),
                 [&] { return m_fx->toasts().contains(doneNote); }, kCheckEndsWithinMs),
             qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->sent(call), 1);
    QCOMPARE(m_fx->applied(call), 1);
    QVERIFY(place.once());
    QVERIFY2(m_fx->terminal->receipts().isEmpty(), qPrintable(m_fx->terminal->receiptText()));
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

void TestPendingDesks::neverApplied_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("twice");   // what the repeat question warns of

    // repeat-adds
    QTest::newRow("add clock item") << "clockAdd"
                                    << "/bda01/addServer"
                                    << "加钟（技师801）" << "再次提交可能重复记账";
    // a call books nothing: calling twice is what a repeat risks
    QTest::newRow("bath call next") << "bathCallNext"
                                    << "/baa01/callNextBathQueue"
                                    << "叫号（助浴队列）" << "再次提交可能重复叫号";
    QTest::newRow("end with items (saveBatch)") << "endWithItems"
                                                << "/bca01/saveHandCardOrder"
                                                << "下钟录单（手牌0043）" << "再次提交可能重复记账";
    // a repeat the server refuses
    QTest::newRow("clock stop") << "clockStop"
                                << "/bda01/endServer"
                                << "停钟（技师801）" << "再次提交可能重复记账";
}

void TestPendingDesks::neverApplied()
{
    QFETCH(QString, row);
    QFETCH(QString, call);
    QFETCH(QString, heading);
    QFETCH(QString, twice);

    Place place;
    QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    m_fx->neverApply(call);
    m_fx->clearToasts();
    place.send();

    // after the last probe: unconfirmed, said on the target and in a toast
    QVERIFY2(noteSays(place, orv::pending::kUnconfirmed), lastWait());
    QVERIFY2(m_fx->toasts().contains(heading + QStringLiteral("：") + orv::pending::kUnconfirmed),
             qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->applied(call), 0);
    if (row == QLatin1String("endWithItems")) {
        // the line sent comes back, marked, for the confirmed repeat
        QQuickItem *mark = shown(place.root, QStringLiteral("unconfirmedMark"));
        QVERIFY2(mark, lastWait());
    }

    // one repeat, behind the confirmation that it may be booked twice
    QString question;
    // (a touch on its confirm button ends its wait)
    QVERIFY2(orvtest::whileDialogOpen(
                 m_fx->program->window(), place.send,
                 [&](QQuickItem *dialog) {
                     if (QQuickItem *text = orvtest::findItem(dialog, QStringLiteral("contentLabel")))
                         question = text->property("text").toString();
                     if (QQuickItem *yes = orvtest::findItem(dialog, QStringLiteral("confirmButton")))
                         touchInDialog(yes);
                 }),
             lastWait());
    QVERIFY2(question.contains(twice), qPrintable(question));
    QVERIFY2(waitFor("the repeat done on the screen", place.done, kCheckEndsWithinMs), lastWait());
    QVERIFY2(waitFor("the repeat applied", [&] { return m_fx->applied(call) == 1; }), lastWait());
    QCOMPARE(m_fx->sent(call), 2);   // the dropped one and the repeat
    QCOMPARE(m_fx->applied(call), 1);
    QVERIFY(place.once());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// A read that must come before a repeat-add, failed, spoiled, an empty record or another target's:
// nothing is sent and the screen says which read it could not make.
void TestPendingDesks::unreadBaseline_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QJsonObject>("fault");   // how the read is answered ("path" added)
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    const QString queue = orv::queue::kQueueUnread;
    const QString clockUnread = QStringLiteral("无法读取技师801当前的项目，请稍后再试");
    const QString orderUnread = QStringLiteral("无法读取手牌0043当前的项目，请稍后再试");
    const QJsonObject failed{{"code", "500"}, {"msg", "服务器繁忙"}};
    const QJsonObject spoiled{{"code", "0"}};   // no data member at all
    const QJsonObject empty{{"code", "0"}, {"data", QJsonObject()}};
    const QList<QPair<const char *, QJsonObject>> faults{
        {"failed", failed}, {"spoiled", spoiled}, {"empty record", empty}};
    for (const auto &[how, fault] : faults) {
        QTest::addRow("add clock item, %s", how)
            << "clockAdd"
            << "/bda01/getStaffInfo" << fault << "/bda01/addServer" << clockUnread;
        QTest::addRow("bath call next, %s", how)
            << "bathCallNext"
            << "/baa01/getBathQueueList" << fault << "/baa01/callNextBathQueue" << queue;
        QTest::addRow("bath add by card, %s", how)
            << "bathSwipe"
            << "/baa01/getBathQueueList" << fault << "/baa01/addBathQueue" << queue;
        QTest::addRow("RuvaZ5 add, %s", how)
            << "serviceAdd"
            << "/baa01/getRuvaZ5QueueList" << fault << "/baa01/addRuvaZ5Queue" << queue;
        QTest::addRow("RuvaZ5 technician pass, %s", how)
            << "servicePass"
            << "/baa01/getRuvaZ5QueueList" << fault << "/baa01/crossRuvaZ5Queue" << queue;
        QTest::addRow("end with items, %s", how)
            << "endWithItems"
            << "/bca01/getCardOrderInfo" << fault << "/bca01/saveHandCardOrder" << orderUnread;
    }
    // a success naming another target tells nothing about this one
    QTest::newRow("add clock item, another technician's record")
        << "clockAdd"
        << "/bda01/getStaffInfo"
        << QJsonObject{{"code", "0"},
                       {"data",
                        QJsonObject{{"staffInfo", QJsonObject{{"staffNo", "802"}, {"workStatus", "5"}}},
                                    {"itemList", QJsonArray()}}}}
        << "/bda01/addServer" << clockUnread;
    QTest::newRow("RuvaZ5 technician pass, lists without him")
        << "servicePass"
        << "/baa01/getRuvaZ5QueueList"
        << QJsonObject{{"code", "0"},
                       {"data",
                        QJsonObject{
                            {"normalList", QJsonArray()},
                            {"heighList", QJsonArray()},
                            {"passList", QJsonArray()},
                            {"staffList", QJsonArray{QJsonObject{{"staffNo", "806"}, {"cardNo", "0201"}}}}}}}
        << "/baa01/crossRuvaZ5Queue" << queue;
    // the call record before a technician's repeated call names another card only
    QTest::newRow("RuvaZ5 recall, another card's call record")
        << "serviceRecall"
        << "/bca01/getMqttCallInfoDataByKey"
        << QJsonObject{{"code", "0"},
                       {"data", QJsonArray{QJsonObject{{"cardNo", "0030"}, {"hardCardType", ""}, {"callNum", 1}}}}}
        << "/baa01/reruvaZ5Queue" << QStringLiteral("无法读取手牌0201的叫号记录，请稍后再试");
    QTest::newRow("end with items, another card's order")
        << "endWithItems"
        << "/bca01/getCardOrderInfo"
        << QJsonObject{{"code", "0"},
                       {"data",
                        QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "0044"}}},
                                    {"orderList", QJsonArray()}}}}
        << "/bca01/saveHandCardOrder" << orderUnread;
}

void TestPendingDesks::unreadBaseline()
{
    QFETCH(QString, row);
    QFETCH(QString, read);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, call);
    QFETCH(QString, message);

    fault.insert(QStringLiteral("path"), read);
    auto refused = [&](const std::function<void()> &send) {
        m_fx->venue.control("POST", QStringLiteral("fault"), fault);
        m_fx->clearToasts();
        send();
        QVERIFY2(m_fx->waitForToast(message), qPrintable(m_fx->toasts().join('|')));
        QTest::qWait(300);   // proves that nothing is sent
        QCOMPARE(m_fx->sent(call), 0);
        QCOMPARE(orv::PendingOutcome::all().size(), 0);
    };
    if (row == QLatin1String("serviceAdd")) {
        bool ran = false;
        QVERIFY2(
            inAddDialog([&](QQuickItem *dialog, QObject *, const std::function<void(const QString &)> &type) {
                type(QStringLiteral("0034"));
                QQuickItem *confirm = shown(dialog, QStringLiteral("confirmButton"));
                refused([&] { orvtest::tap(confirm); });
                QVERIFY(orvtest::dialogShown(dialog));   // the dialog stays for a later try
                ran = true;
                orvtest::hideDialog(dialog);
            }),
            lastWait());
        QVERIFY(ran);
        return;
    }
    Place place;
    QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    refused(place.send);
}

// Ours dropped, another desk adds to the same target after the read before our send, more than
// this call would: the check never takes that for ours (an add of exactly ours is not told apart:
// nothing on the lines or entries names the desk that made them).
void TestPendingDesks::anotherDeskAdds_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("read");   // the read before the send
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("label");   // how the check names the target
    QTest::addColumn<QString>("doneText");
    QTest::addColumn<int>("othersApplied");

    QTest::newRow("add clock item") << "clockAdd"
                                    << "/bda01/getStaffInfo"
                                    << "/bda01/addServer"
                                    << "技师801"
                                    << "技师801已加钟" << 1;
    QTest::newRow("bath add by card") << "bathSwipe"
                                      << "/baa01/getBathQueueList"
                                      << "/baa01/addBathQueue"
                                      << "手牌0024"
                                      << "手牌0024已加入排队" << 2;
}

void TestPendingDesks::anotherDeskAdds()
{
    QFETCH(QString, row);
    QFETCH(QString, read);
    QFETCH(QString, call);
    QFETCH(QString, label);
    QFETCH(QString, doneText);
    QFETCH(int, othersApplied);

    Place place;
    QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    m_fx->neverApply(call);
    m_fx->clearToasts();
    // the other desk, once the venue holds our call (after the read before it): two lines of the
    // item at once, or the card twice; the venue's drop was taken by ours
    const int readsBefore = int(m_fx->venue.requestsTo(read).size());
    bool added = false;
    QTimer other;
    other.setInterval(20);
    QObject::connect(&other, &QTimer::timeout, [&] {
        if (!m_fx->held(call))
            return;
        other.stop();
        // a request of its own: the nonce the terminal keeps is the one our waiting call went with,
        // and the venue takes a nonce once, as the call arrives
        GlobalConfig::getInstance()->setPostNonce(QString());
        if (row == QLatin1String("clockAdd")) {
            orv::ResultPtr<ApiRes> res(
                Bda02Service::getInstance()->addServer({{"staffNo", "801"}, {"itemCode", "S01"}, {"num", 2}}));
            added = res->code() == orv::ResultCode::Ok;
        } else {
            added = true;
            for (int i = 0; i < 2; ++i) {
                orv::ResultPtr<ApiRes> res(
                    Baa01Service::getInstance()->addBathQueue({{"posNo", "1"}, {"cardNo", "0024"}, {"isSame", 1}}));
                added = added && res->code() == orv::ResultCode::Ok;
            }
        }
    });
    other.start();
    place.send();
    QVERIFY2(waitFor("the other desk's add", [&] { return added; }), lastWait());
    QVERIFY(m_fx->venue.requestsTo(read).size() > readsBefore);
    QVERIFY2(m_fx->waitForToast(orv::pending::elsewhereDefault(label)), qPrintable(m_fx->toasts().join('|')));
    // to the end of the schedule: never done
    QVERIFY2(waitFor(
                 "the check to end",
                 [] {
                     for (orv::PendingOutcome *check : orv::PendingOutcome::all()) {
                         if (check->state() == orv::PendingOutcome::Checking)
                             return false;
                     }
                     return true;
                 },
                 kCheckEndsWithinMs),
             lastWait());
    for (const QString &toast : m_fx->toasts())
        QVERIFY2(!toast.contains(doneText), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == othersApplied + 1; }), lastWait());
    QCOMPARE(m_fx->applied(call), othersApplied);
}

// While one guest's add is checked, another guest's add goes through; the first is seen once
// the venue applied it, and each guest waits once.
void TestPendingDesks::secondGuestAdded()
{
    const QString add = QStringLiteral("/baa01/addRuvaZ5Queue");
    bool ran = false;
    QVERIFY2(
        inAddDialog([&](QQuickItem *dialog, QObject *vm, const std::function<void(const QString &)> &type) {
            const QPointer<QQuickItem> alive(dialog);
            type(QStringLiteral("0034"));
            m_fx->applyLate(add);
            m_fx->clearToasts();
            orvtest::tap(shown(dialog, QStringLiteral("confirmButton")));
            QVERIFY2(m_fx->waitForToast(QStringLiteral("加入排队（手牌0034）：") + orv::pending::kChecking),
                     qPrintable(m_fx->toasts().join('|')));
            type(QStringLiteral("0035"));
            QQuickItem *confirm = shown(dialog, QStringLiteral("confirmButton"));
            QVERIFY2(waitFor("the confirm for the next guest", [&] { return confirm->isEnabled(); }),
                     lastWait());
            orvtest::tap(confirm);
            QVERIFY2(m_fx->waitForToast(QStringLiteral("操作成功")), qPrintable(m_fx->toasts().join('|')));
            ran = vm != nullptr;
            // a success closes the dialog
            QVERIFY2(waitFor("the dialog closed", [&] { return !alive || !orvtest::dialogShown(alive); }), lastWait());
        }),
        lastWait());
    QVERIFY(ran);
    QVERIFY2(m_fx->release(add), lastWait());
    QVERIFY2(m_fx->waitForToast(QStringLiteral("手牌0034已加入排队")), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->sent(add), 2);
    QCOMPARE(m_fx->applied(add), 2);
    for (const QString &card : {QStringLiteral("0034"), QStringLiteral("0035")}) {
        int waiting = 0;
        for (const QJsonValue &v : m_fx->part(QStringLiteral("queues")))
            waiting += v.toObject().value(QStringLiteral("cardNo")).toString() == card;
        QCOMPARE(waiting, 1);
    }
}

// 加钟 taken by the venue, the page's read afterwards spoiled: the warning stays and the success
// follows it saying the list was not read.
void TestPendingDesks::refreshSpoiledAfterAdd()
{
    Place place;
    QVERIFY2(reach(QStringLiteral("clockAdd"), place),
             qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    const QString staffInfo = QStringLiteral("/bda01/getStaffInfo");
    m_fx->venue.delayNext(QStringLiteral("/bda01/addServer"), 800);   // answered within the limit
    // the read before the add goes through; the one after it is spoiled
    QTimer spoil;
    m_fx->faultAfterNextRequest(spoil, staffInfo,
                                {{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("count"), 1}});
    m_fx->clearToasts();
    place.send();
    QVERIFY2(m_fx->waitForToast(QStringLiteral("加钟成功，但列表未更新")),
             qPrintable(m_fx->toasts().join('|')));
    const QStringList toasts = m_fx->toasts();
    QVERIFY2(toasts.indexOf(orv::kSpoiledReply) >= 0
                 && toasts.indexOf(orv::kSpoiledReply)
                     < toasts.indexOf(QStringLiteral("加钟成功，但列表未更新")),
             qPrintable(toasts.join('|')));
    QVERIFY2(!toasts.contains(QStringLiteral("加钟成功")), qPrintable(toasts.join('|')));
    QCOMPARE(m_fx->applied(QStringLiteral("/bda01/addServer")), 1);
}

void TestPendingDesks::restartDuringCheck_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("code");   // the function and the login that show the target again
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("doneNote");
    QTest::addColumn<bool>("applied");   // the venue applies the call late, else never
    QTest::addColumn<QString>("twice");  // what the repeat question warns of
    const QString booked = QStringLiteral("再次提交可能重复记账");
    for (const bool applied : {true, false}) {
        const char *how = applied ? "applied late" : "never applied";
        QTest::addRow("add clock item, %s", how) << "clockAdd"
                                                 << "STAFF_QTZ_CTRL"
                                                 << "801"
                                                 << "/bda01/addServer"
                                                 << "加钟（技师801）"
                                                 << "技师801已加钟" << applied << booked;
        QTest::addRow("bath call next, %s", how) << "bathCallNext"
                                                 << "HELP_BASH_WAIT"
                                                 << "0001"
                                                 << "/baa01/callNextBathQueue"
                                                 << "叫号（助浴队列）"
                                                 << "助浴队列已叫号" << applied << QStringLiteral("再次提交可能重复叫号");
        QTest::addRow("bath add by card, %s", how) << "bathSwipe"
                                                   << "HELP_BASH_WAIT"
                                                   << "0001"
                                                   << "/baa01/addBathQueue"
                                                   << "加入排队（手牌0024）"
                                                   << "手牌0024已加入排队" << applied << booked;
        QTest::addRow("clock stop, %s", how) << "clockStop"
                                             << "STAFF_QTZ_CTRL"
                                             << "801"
                                             << "/bda01/endServer"
                                             << "停钟（技师801）"
                                             << "技师801已停钟，工作凭证未打印" << applied << booked;
        // the service ends at once; the booking of its items is what goes unanswered (the clock
        // page of another technician is only the next login)
        QTest::addRow("end with items (saveBatch), %s", how)
            << "endWithItems"
            << "STAFF_QTZ_CTRL"
            << "801"
            << "/bca01/saveHandCardOrder"
            << "下钟录单（手牌0043）"
            << "手牌0043的项目已录入，技师809已下钟，结钟单未打印" << applied << booked;
    }
}

// The program restarts while a call is checked: the check comes back from the store with its
// baseline after the next login, ends done when the venue applied the call, or unconfirmed when
// it never did, and then the repeat asks first. The venue applies the call once.
void TestPendingDesks::restartDuringCheck()
{
    QFETCH(QString, row);
    QFETCH(QString, code);
    QFETCH(QString, login);
    QFETCH(QString, call);
    QFETCH(QString, heading);
    QFETCH(QString, doneNote);
    QFETCH(bool, applied);
    QFETCH(QString, twice);

    Place place;
    QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    applied ? m_fx->applyLate(call) : m_fx->neverApply(call);
    place.send();
    QVERIFY2(noteSays(place, orv::pending::kChecking), lastWait());
    QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    QVERIFY(orv::PendingOutcome::all().isEmpty());
    // the venue applies the late call only now, while the program is down; the next login comes
    // once the venue is done with it
    if (applied)
        QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(waitFor("the venue done with the call", [&] { return m_fx->sent(call) == 1; }), lastWait());
    m_fx->clearToasts();
    if (applied) {
        QVERIFY(m_fx->open(code, login));
        QVERIFY2(m_fx->waitForToast(doneNote), qPrintable(m_fx->toasts().join('|')));
    } else {
        QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
        QVERIFY2(m_fx->waitForToast(heading + QStringLiteral("：") + orv::pending::kUnconfirmed),
                 qPrintable(m_fx->toasts().join('|')));
        QString question;
        QVERIFY(m_fx->answerConfirmation(place.send, true, &question));
        QVERIFY2(question.contains(twice), qPrintable(question));
        QVERIFY2(waitFor("the repeat done on the screen", place.done, kCheckEndsWithinMs), lastWait());
    }
    QVERIFY2(waitFor("the call applied", [&] { return m_fx->applied(call) == 1; }), lastWait());
    QCOMPARE(m_fx->sent(call), applied ? 1 : 2);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
}

// 下钟并录单 dropped; from the read before it on, card 0043's order is answered with an empty
// record or with another card's order holding a line like the one sent: neither is a read of
// 0043, so the check never says the booking was made; it ends unread and the line comes back.
void TestPendingDesks::bookingReadsItsCard_data()
{
    QTest::addColumn<bool>("otherCard");
    QTest::newRow("empty record") << false;
    QTest::newRow("another card's order with the line") << true;
}

void TestPendingDesks::bookingReadsItsCard()
{
    QFETCH(bool, otherCard);
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const QString read = QStringLiteral("/bca01/getCardOrderInfo");
    Place place;
    QVERIFY2(reach(QStringLiteral("endWithItems"), place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    QQuickItem *page = shown(place.root, QStringLiteral("endServerPage"));
    auto *vm = page ? qobject_cast<EndServerVm *>(page->property("endVm").value<QObject *>()) : nullptr;
    QVERIFY(vm && vm->newItemList()->rowCount() == 1);
    const new_item_struct line = vm->newItemList()->rows().first();
    QJsonObject data;
    if (otherCard)
        data = QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "0044"}, {"status", "1"}}},
                           {"amount", line.price * line.num},
                           {"orderList", QJsonArray{QJsonObject{{"orderId", "OTHER1"},
                                                                {"itemCode", line.itemId},
                                                                {"itemName", line.itemName},
                                                                {"qty", line.num},
                                                                {"price", line.price}}}}};
    m_fx->neverApply(call);
    QTimer fault;   // the read before the save goes through; those after it answer `data`
    m_fx->faultAfterNextRequest(fault, read,
                                {{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("data"), data}});
    m_fx->clearToasts();
    place.send();
    QVERIFY2(noteSays(place, orv::pending::unreadAnswered(QStringLiteral("手牌0043"))), lastWait());
    for (const QString &toast : m_fx->toasts())
        QVERIFY2(!toast.contains(QStringLiteral("已录入")), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(shown(place.root, QStringLiteral("unconfirmedMark")), lastWait());
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == 1; }), lastWait());
    QCOMPARE(m_fx->applied(call), 0);
    m_fx->clearFault(read);
}

// 下钟并录单 dropped, the program restarted, the check's row a day old: at the next login it no
// longer guards, its line comes back marked when card 0043 is on another technician's end page,
// and booked from there it is booked once; nothing is held any more.
void TestPendingDesks::dayOldBookingKeepsItsLines()
{
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    Place place;
    QVERIFY2(reach(QStringLiteral("endWithItems"), place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    m_fx->neverApply(call);
    place.send();
    QVERIFY2(noteSays(place, orv::pending::kChecking), lastWait());
    QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    QVERIFY2(waitFor("the venue done with the call", [&] { return m_fx->sent(call) == 1; }), lastWait());
    QList<orv::StoredCheck> stored = orv::storedChecks();
    QCOMPARE(stored.size(), 1);
    stored[0].startedMs -= 25LL * 3600 * 1000;
    QVERIFY(orv::storeCheck(stored.first()));

    // technician 810's end page, no item chosen, the card entered: the held line is back
    Place again;
    QVERIFY2(atEndWithItems(again, QStringLiteral("810"), false),
             qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    QVERIFY2(m_fx->waitForText(again.root, "unconfirmedMark", QStringLiteral("服务器未确认")), lastWait());
    QCOMPARE(countOf(shown(again.root, QStringLiteral("newLines"))), 1);
    QCOMPARE(orv::PendingOutcome::unresolvedCount(), 0);
    // no longer guarded: booked without a question, once
    m_fx->clearToasts();
    again.send();
    QVERIFY2(waitFor("the held line booked", [&] { return m_fx->applied(call) == 1; }), lastWait());
    QVERIFY(again.once());
    QCOMPARE(m_fx->sent(call), 2);
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// The only guest of the bath desk cancelled, the call dropped, every read of the lists answered
// with an empty record: no read of the lists, so nothing says the guest left; the check ends
// unread and the guest still waits at the venue.
void TestPendingDesks::loneEntryCancelReadEmpty()
{
    const QString call = QStringLiteral("/baa01/cancelBathQueue");
    const QString list = QStringLiteral("/baa01/getBathQueueList");
    const QString card = QStringLiteral("0020");
    {
        // another desk leaves 0020 alone in the queue
        orv::ResultPtr<GetBathQueueList> lists(Baa01Service::getInstance()->getBathQueueList({{"posNo", "1"}}));
        QVERIFY(lists && lists->data());
        for (const auto &kind : {lists->data()->normalList(), lists->data()->heighList()}) {
            for (const BathQueueDto *e : kind) {
                if (e->cardNo() == card)
                    continue;
                orv::ResultPtr<ApiRes> res(
                    Baa01Service::getInstance()->cancelBathQueue({{"posNo", "1"}, {"orderId", e->orderId()}}));
                QCOMPARE(res->code(), orv::ResultCode::Ok);
            }
        }
    }
    QQuickItem *screen = m_fx->open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"),
                                    [this](QQuickItem *s) { m_script->installOn(s); });
    QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
    QQuickItem *priority = shown(screen, QStringLiteral("heighList"));
    QVERIFY2(waitFor("the one guest", [&] { return countOf(normal) == 1 && countOf(priority) == 0; }), lastWait());
    m_script->expectDialog(QStringLiteral("confirmDlg"), true);
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    m_fx->neverApply(call);
    m_fx->venue.control("POST", QStringLiteral("fault"),
                        {{QStringLiteral("path"), list}, {QStringLiteral("code"), QStringLiteral("0")},
                         {QStringLiteral("data"), QJsonObject()}});
    m_fx->clearToasts();
    QQuickItem *remove = orvtest::shownButton(orvtest::viewRow(normal, "cardNo", card), QStringLiteral("删"));
    QVERIFY(remove);
    m_fx->tap(remove);
    // answered with an empty record: the server was not silent
    QVERIFY2(m_fx->waitForToast(QStringLiteral("取消排队（手牌%1）：").arg(card)
                                + orv::pending::unreadAnswered(QStringLiteral("手牌") + card)),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(!m_fx->toasts().contains(QStringLiteral("手牌%1已取消排队").arg(card)),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == sentBefore + 1; }), lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore);
    int waiting = 0;
    for (const QJsonValue &v : m_fx->part(QStringLiteral("queues")))
        waiting += v.toObject().value(QStringLiteral("cardNo")).toString() == card;
    QCOMPARE(waiting, 1);
    m_fx->clearFault(list);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// The RuvaZ5 queue lists no technicians: a sound queue, so the add dialog's add goes, once.
void TestPendingDesks::addWithoutTechnicians()
{
    const QString add = QStringLiteral("/baa01/addRuvaZ5Queue");
    const QString list = QStringLiteral("/baa01/getRuvaZ5QueueList");
    bool ran = false;
    QVERIFY2(
        inAddDialog([&](QQuickItem *dialog, QObject *, const std::function<void(const QString &)> &type) {
            const QPointer<QQuickItem> alive(dialog);
            type(QStringLiteral("0034"));
            m_fx->venue.control("POST", QStringLiteral("fault"),
                                {{QStringLiteral("path"), list},
                                 {QStringLiteral("code"), QStringLiteral("0")},
                                 {QStringLiteral("data"),
                                  QJsonObject{{"normalList", QJsonArray()},
                                              {"heighList", QJsonArray()},
                                              {"passList", QJsonArray()},
                                              {"staffList", QJsonArray()}}}});
            m_fx->clearToasts();
            orvtest::tap(shown(dialog, QStringLiteral("confirmButton")));
            QVERIFY2(m_fx->waitForToast(QStringLiteral("操作成功")), qPrintable(m_fx->toasts().join('|')));
            QVERIFY2(waitFor("the dialog closed", [&] { return !alive || !orvtest::dialogShown(alive); }), lastWait());
            ran = true;
        }),
        lastWait());
    m_fx->clearFault(list);
    QVERIFY(ran);
    QVERIFY2(!m_fx->toasts().contains(orv::queue::kQueueUnread), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->sent(add), 1);
    QCOMPARE(m_fx->applied(add), 1);
}

// 加钟 answered late; the operator logs in again while the venue still holds it: the venue took
// the call under the session it came with and applies it, and the check says it was done.
void TestPendingDesks::lateCallAfterNewLogin()
{
    const QString call = QStringLiteral("/bda01/addServer");
    Place place;
    QVERIFY2(reach(QStringLiteral("clockAdd"), place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    m_fx->applyLate(call);
    m_fx->clearToasts();
    place.send();
    QVERIFY2(noteSays(place, orv::pending::kChecking), lastWait());
    QVERIFY2(m_fx->terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")),
             qPrintable(m_fx->terminal->failure()));
    QCOMPARE(m_fx->sent(call), 0);   // still held by the venue
    QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(m_fx->waitForToast(QStringLiteral("技师801已加钟")), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the call done on the screen", place.done, kCheckEndsWithinMs), lastWait());
    QCOMPARE(m_fx->sent(call), 1);
    QCOMPARE(m_fx->applied(call), 1);
}

// 删 on a waiting guest gets no answer and the venue drops it. The desk left while the check runs
// (or the program restarted) and opened again shows its note at once, before any touch, naming the
// operation and the card; left again once the server did not confirm it, the desk opened once more
// says so at once. Nothing was sent again.
void TestPendingDesks::reopenedDeskShowsItsCheck_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("restart");   // the program restarts instead of the first leave
    for (const bool restart : {false, true}) {
        const char *how = restart ? ", after a restart" : "";
        QTest::addRow("bath desk%s", how) << "HELP_BASH_WAIT" << "/baa01/cancelBathQueue" << "0020" << 4
                                          << "取消排队（手牌0020）" << restart;
        QTest::addRow("RuvaZ5 desk%s", how) << "CALL_V5_QUEUE" << "/baa01/cancelRuvaZ5Queue" << "0030" << 2
                                            << "取消（手牌0030）" << restart;
    }
}

void TestPendingDesks::reopenedDeskShowsItsCheck()
{
    QFETCH(QString, function);
    QFETCH(QString, call);
    QFETCH(QString, card);
    QFETCH(int, waiting);
    QFETCH(QString, heading);
    QFETCH(bool, restart);
    const auto openDesk = [this, function] {
        return m_fx->open(function, QStringLiteral("0001"), [this](QQuickItem *s) { m_script->installOn(s); });
    };
    QQuickItem *screen = openDesk();
    QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
    QVERIFY2(waitFor("the waiting guests", [&] { return countOf(normal) == waiting; }), lastWait());
    m_script->expectDialog(QStringLiteral("confirmDlg"), true);
    m_fx->neverApply(call);
    QQuickItem *remove = orvtest::shownButton(orvtest::viewRow(normal, "cardNo", card), QStringLiteral("删"));
    QVERIFY(remove);
    m_fx->tap(remove);
    QVERIFY2(waitFor(
                 "the note of the check", [&] { return says(notes(screen), orv::pending::kChecking); },
                 kCheckEndsWithinMs),
             lastWait());
    bool restarted = false;
    for (const QString &note : {orv::pending::kChecking, orv::pending::kUnconfirmed}) {
        if (restart && !restarted) {
            QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
            restarted = true;
        } else {
            QVERIFY(m_fx->program->backToMenu());
        }
        screen = openDesk();
        QVERIFY(screen);
        const QString line = heading + QStringLiteral("：") + note;
        QVERIFY2(waitFor(QStringLiteral("the reopened desk saying \"%1\"").arg(line),
                         [&] { return notes(screen).contains(line); }, 2000),
                 qPrintable(QString::fromUtf8(lastWait()) + notes(screen).join('|')));
        if (note == orv::pending::kChecking)
            QVERIFY2(waitFor(
                         "the check unconfirmed", [&] { return says(notes(screen), orv::pending::kUnconfirmed); },
                         kCheckEndsWithinMs),
                     lastWait());
    }
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == 1; }), lastWait());
    QCOMPARE(m_fx->applied(call), 0);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

namespace {

// The entry of `card` in the RuvaZ5 queue as the venue lists it now ("" for none).
QString v5Entry(const QString &card)
{
    orv::ResultPtr<GetRuvaZ5QueueList> lists(Baa01Service::getInstance()->getRuvaZ5QueueList({{"posNo", "1"}}));
    if (!lists || !lists->data())
        return QString();
    for (const auto &kind : {lists->data()->normalList(), lists->data()->heighList(), lists->data()->passList()}) {
        for (const RuvaZ5QueueDto *e : kind) {
            if (e->cardNo() == card)
                return e->orderId();
        }
    }
    return QString();
}

// A queue call another desk makes: a request of its own (the venue takes a nonce once).
bool otherDesk(ApiRes *(Baa01Service::*call)(const QJsonObject &), const QJsonObject &data)
{
    GlobalConfig::getInstance()->setPostNonce(QString());
    orv::ResultPtr<ApiRes> res((Baa01Service::getInstance()->*call)(data));
    return res && res->code() == orv::ResultCode::Ok;
}

}   // namespace

// A call dropped by the venue while the desk or another one changes the queue where the call could
// not land: the bath desk's next guest while a called guest is called again (重叫 on the same
// screen), the RuvaZ5 desk's next guest while another desk passes him, a RuvaZ5 guest moved up
// while another desk calls the guest before him into a room. None of it is the call: the check says
// the queue was changed elsewhere, never that the call was made, and the next touch asks first.
void TestPendingDesks::callSeenWhereItLands_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("doneText");
    QTest::addColumn<QString>("twice");   // what the repeat question warns of
    QTest::newRow("bath call next, a called guest called again")
        << "bathCallNext"
        << "/baa01/callNextBathQueue"
        << "助浴队列"
        << "助浴队列已叫号" << "再次提交可能重复叫号";
    QTest::newRow("RuvaZ5 call next, the first guest passed elsewhere")
        << "serviceCallNext"
        << "/baa01/callNextRuvaZ5Queue"
        << "服务叫号队列"
        << "服务叫号队列已叫号" << "再次提交可能重复叫号";
    QTest::newRow("RuvaZ5 up, the guest before called elsewhere")
        << "serviceSort"
        << "/baa01/sortRuvaZ5Queue"
        << "手牌0031"
        << "手牌0031已调整" << "再次提交可能重复记账";
}

void TestPendingDesks::callSeenWhereItLands()
{
    QFETCH(QString, row);
    QFETCH(QString, call);
    QFETCH(QString, label);
    QFETCH(QString, doneText);
    QFETCH(QString, twice);

    Place place;
    QQuickItem *called = nullptr;
    if (row == QLatin1String("bathCallNext")) {
        // 0023, first in line, called once before the desk opens: four guests wait
        QVERIFY(otherDesk(&Baa01Service::callNextBathQueue, {{"posNo", "1"}, {"count", 1}, {"orderId", ""}}));
        QQuickItem *screen = m_fx->open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"),
                                        [this](QQuickItem *s) { m_script->installOn(s); });
        QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
        called = shown(screen, QStringLiteral("callList"));
        QVERIFY2(waitFor("the guests", [&] { return countOf(normal) == 4 && countOf(called) == 1; }), lastWait());
        place.root = screen;
        place.send = [screen = QPointer<QQuickItem>(screen)] {
            if (screen)
                orvtest::tap(shown(screen, QStringLiteral("callNextButton")));
        };
    } else {
        QVERIFY2(reach(row, place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    }
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    m_fx->neverApply(call);
    m_fx->clearToasts();
    place.send();
    QVERIFY2(noteSays(place, orv::pending::kChecking), lastWait());

    if (row == QLatin1String("bathCallNext")) {
        QQuickItem *again = orvtest::shownButton(orvtest::viewRow(called, "cardNo", QStringLiteral("0023")),
                                                 QStringLiteral("重叫"));
        QVERIFY(again);
        m_fx->tap(again);
        QVERIFY2(m_fx->waitForToast(QStringLiteral("操作成功")), qPrintable(m_fx->toasts().join('|')));
    } else if (row == QLatin1String("serviceCallNext")) {
        QVERIFY(otherDesk(&Baa01Service::crossRuvaZ5Queue, {{"orderId", v5Entry("0204")}, {"operCode", "0002"}}));
    } else {
        QVERIFY(otherDesk(&Baa01Service::callNextRuvaZ5Queue,
                          {{"orderId", v5Entry("0030")}, {"roomNo", "102"}, {"operCode", "0002"}}));
    }
    QVERIFY2(m_fx->waitForToast(orv::pending::elsewhereDefault(label)), qPrintable(m_fx->toasts().join('|')));
    // to the end of the schedule: never done
    QVERIFY2(waitFor(
                 "the check to end",
                 [] {
                     for (orv::PendingOutcome *check : orv::PendingOutcome::all()) {
                         if (check->state() != orv::PendingOutcome::Unconfirmed)
                             return false;
                     }
                     return true;
                 },
                 kCheckEndsWithinMs),
             lastWait());
    QVERIFY2(!m_fx->toasts().contains(doneText), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == sentBefore + 1; }), lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore);

    // the next touch asks first; refused, nothing is sent
    if (row == QLatin1String("serviceCallNext"))
        m_script->expectDialog(QStringLiteral("roomSelectDlg"), QVariantMap{{"dlgResult", true}, {"roomNo", "101"}});
    QString question;
    QVERIFY(m_fx->answerConfirmation(place.send, false, &question));
    QVERIFY2(question.contains(twice), qPrintable(question));
    QTest::qWait(300);   // proves that the declined question sends nothing more
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// Technician 804's repeated call dropped; the first read of the call record after it answers with
// another card's record (0030 called once) and the reads after it with the record as it is (0201
// called once, as before the call). A record without the card tells nothing of its calls and
// nothing is counted from it: the check never says the call was repeated and ends unconfirmed.
void TestPendingDesks::recallReadsItsCard()
{
    const QString call = QStringLiteral("/baa01/reruvaZ5Queue");
    const QString record = QStringLiteral("/bca01/getMqttCallInfoDataByKey");
    Place place;
    QVERIFY2(reach(QStringLiteral("serviceRecall"), place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    m_fx->neverApply(call);
    QTimer fault;   // the read before the call goes through; the next one answers another card's record
    m_fx->faultAfterNextRequest(
        fault, record,
        {{QStringLiteral("code"), QStringLiteral("0")},
         {QStringLiteral("count"), 1},
         {QStringLiteral("data"),
          QJsonArray{QJsonObject{{"cardNo", "0030"}, {"hardCardType", ""}, {"callNum", 1}}}}});
    m_fx->clearToasts();
    place.send();
    QVERIFY2(m_fx->waitForToast(QStringLiteral("叫号（技师804的手牌0201）：") + orv::pending::kUnconfirmed),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(!m_fx->toasts().contains(QStringLiteral("技师804的手牌0201已重叫")), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == 1; }), lastWait());
    QCOMPARE(m_fx->applied(call), 0);
}

// 叫下一位 answered late, the push streams silent and no probe due for half a minute once the first
// ones found nothing: the venue applies the call, and the desk opened again loads its lists, which
// the check judges as it judges its own reads: the call is said done and nothing waits for a probe.
void TestPendingDesks::deskLoadSeesCall()
{
    const QString call = QStringLiteral("/baa01/callNextBathQueue");
    Place place;
    QVERIFY2(reach(QStringLiteral("bathCallNext"), place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    const QString lists = QStringLiteral("/baa01/getBathQueueList");
    m_fx->venue.control("POST", QStringLiteral("stream"), {{QStringLiteral("action"), QStringLiteral("silence")}});
    orv::PendingKnobs::setSchedule({0, 1000, 30000});
    m_fx->applyLate(call);
    m_fx->clearToasts();
    const int readsBefore = m_fx->sent(lists);
    place.send();
    QVERIFY2(noteSays(place, orv::pending::kChecking), lastWait());
    // the read before the call and the first two probes: then the venue applies it
    QVERIFY2(waitFor("the first probes", [&] { return m_fx->sent(lists) >= readsBefore + 3; }), lastWait());
    QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(waitFor("the venue to apply the call", [&] { return m_fx->applied(call) == 1; }), lastWait());
    QTest::qWait(300);   // proves that nothing is said done before a probe
    QVERIFY2(!m_fx->toasts().contains(QStringLiteral("助浴队列已叫号")), qPrintable(m_fx->toasts().join('|')));
    // well before the next probe
    QQuickItem *again = m_fx->open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
    QVERIFY2(m_fx->waitForToast(QStringLiteral("助浴队列已叫号"), 15000), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(countOf(shown(again, QStringLiteral("callList"))), 1);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QCOMPARE(m_fx->sent(call), 1);
}

// A desk's call dropped by the venue; while it is checked the same desk sends another call that
// lands and makes the change the first would have made (the guest the first call would call, or
// the pair the first move would swap). That is not the first call's effect: it is never said done,
// the change is counted as made elsewhere, the check still guards at its end, the next touch of
// the first operation asks first, and the venue applied one call.
void TestPendingDesks::ownCallLandsMeanwhile_data()
{
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("first");    // the touch whose call is dropped: "list:card:caption"
    QTest::addColumn<QString>("second");   // the desk's own call that lands
    QTest::addColumn<QString>("again");    // the first operation touched again
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("doneText");
    QTest::addColumn<QString>("twice");    // what the repeat question warns of
    QTest::newRow("bath 叫下一位 dropped, the first waiting guest's 叫 lands")
        << "HELP_BASH_WAIT"
        << "/baa01/callNextBathQueue"
        << "callNextButton"
        << "heighList:0023:叫"
        << "callNextButton"
        << "助浴队列"
        << "助浴队列已叫号" << "再次提交可能重复叫号";
    QTest::newRow("bath 叫 on the first waiting guest dropped, 叫下一位 lands")
        << "HELP_BASH_WAIT"
        << "/baa01/callNextBathQueue"
        << "heighList:0023:叫"
        << "callNextButton"
        << "callList:0023:重叫"
        << "手牌0023"
        << "手牌0023已叫号" << "再次提交可能重复叫号";
    QTest::newRow("bath 上 dropped, 下 on the guest above lands")
        << "HELP_BASH_WAIT"
        << "/baa01/sortBathQueue"
        << "normalList:0021:上"
        << "normalList:0020:下"
        << "normalList:0021:下"
        << "手牌0021"
        << "手牌0021已调整" << "再次提交可能重复记账";
    QTest::newRow("RuvaZ5 叫下一位 dropped, the first waiting guest's 叫 lands")
        << "CALL_V5_QUEUE"
        << "/baa01/callNextRuvaZ5Queue"
        << "callNextButton"
        << "heighList:0204:叫"
        << "callNextButton"
        << "服务叫号队列"
        << "服务叫号队列已叫号" << "再次提交可能重复叫号";
}

void TestPendingDesks::ownCallLandsMeanwhile()
{
    QFETCH(QString, desk);
    QFETCH(QString, call);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, again);
    QFETCH(QString, label);
    QFETCH(QString, doneText);
    QFETCH(QString, twice);

    const bool v5 = desk == QLatin1String("CALL_V5_QUEUE");
    QQuickItem *screen = m_fx->open(desk, QStringLiteral("0001"), [this](QQuickItem *s) { m_script->installOn(s); });
    QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
    QVERIFY2(waitFor("the waiting guests", [&] { return countOf(normal) == (v5 ? 2 : 4); }), lastWait());
    // a button of the desk, or "list:card:caption" for a row's
    const auto touch = [&](const QString &what) {
        // every call on the RuvaZ5 desk chooses its room first
        if (v5 && (what.endsWith(QStringLiteral("叫")) || what == QLatin1String("callNextButton")))
            m_script->expectDialog(QStringLiteral("roomSelectDlg"), QVariantMap{{"dlgResult", true}, {"roomNo", "101"}});
        const QStringList parts = what.split(QLatin1Char(':'));
        if (parts.size() == 1) {
            m_fx->tap(shown(screen, what));
            return;
        }
        QQuickItem *button = nullptr;
        waitFor(QStringLiteral("the row's ") + what, [&] {
            button = orvtest::shownButton(orvtest::viewRow(shown(screen, parts.at(0)), "cardNo", parts.at(1)),
                                          parts.at(2));
            return button && button->isEnabled();
        });
        m_fx->tap(button);
    };
    const auto checkEnded = [] {
        const QList<orv::PendingOutcome *> checks = orv::PendingOutcome::all();
        return checks.size() == 1 && checks.first()->state() == orv::PendingOutcome::Unconfirmed;
    };

    m_fx->neverApply(call);
    m_fx->clearToasts();
    touch(first);
    QVERIFY2(waitFor("the first call checked",
                     [] {
                         const QList<orv::PendingOutcome *> checks = orv::PendingOutcome::all();
                         return checks.size() == 1 && checks.first()->state() == orv::PendingOutcome::Checking;
                     }),
             lastWait());
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == 1; }), lastWait());
    touch(second);
    QVERIFY2(m_fx->waitForToast(QStringLiteral("操作成功")), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->applied(call), 1);
    // counted as a change made elsewhere, to the end of the schedule: never done, still guarding
    QVERIFY2(m_fx->waitForToast(orv::pending::elsewhereDefault(label)), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the check to end", checkEnded, kCheckEndsWithinMs), lastWait());
    QVERIFY(orv::PendingOutcome::all().first()->changedElsewhere());
    QVERIFY2(!m_fx->toasts().contains(doneText), qPrintable(m_fx->toasts().join('|')));

    // the next touch of the first operation asks; refused, nothing is sent
    QString question;
    QVERIFY(m_fx->answerConfirmation([&] { touch(again); }, false, &question));
    QVERIFY2(question.contains(twice), qPrintable(question));
    QTest::qWait(300);   // proves that nothing more is sent
    QVERIFY(checkEnded());
    QCOMPARE(m_fx->sent(call), 2);
    QCOMPARE(m_fx->applied(call), 1);
    QVERIFY2(!m_fx->toasts().contains(doneText), qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// Technician 804's repeated call dropped: unconfirmed. The call record then answers card 0201
// with one call fewer than the check counted from; 叫 again, confirmed: a record below the check it
// repeats is no read of the card's calls, so nothing is sent and the desk says which read it could
// not make. The check still guards, and the record as it is never reads as the repeat done.
void TestPendingDesks::recallRepeatBelowItsCheck()
{
    const QString call = QStringLiteral("/baa01/reruvaZ5Queue");
    const QString record = QStringLiteral("/bca01/getMqttCallInfoDataByKey");
    Place place;
    QVERIFY2(reach(QStringLiteral("serviceRecall"), place), qPrintable(m_fx->error() + QString::fromUtf8(lastWait())));
    const std::optional<int> calls = orv::queue::callsKept(QStringLiteral("1"), QStringLiteral("0201"));
    QVERIFY(calls && *calls >= 1);
    m_fx->neverApply(call);
    m_fx->clearToasts();
    place.send();
    QVERIFY2(m_fx->waitForToast(QStringLiteral("叫号（技师804的手牌0201）：") + orv::pending::kUnconfirmed),
             qPrintable(m_fx->toasts().join('|')));
    m_fx->venue.control("POST", QStringLiteral("fault"),
                        {{QStringLiteral("path"), record},
                         {QStringLiteral("code"), QStringLiteral("0")},
                         {QStringLiteral("data"), QJsonArray{QJsonObject{{"cardNo", "0201"},
                                                                          {"hardCardType", ""},
                                                                          {"callNum", *calls - 1}}}}});
    m_fx->clearToasts();
    QString question;
    QVERIFY(m_fx->answerConfirmation(place.send, true, &question));
    QVERIFY2(question.contains(QStringLiteral("再次提交可能重复叫号")), qPrintable(question));
    QVERIFY2(m_fx->waitForToast(QStringLiteral("无法读取手牌0201的叫号记录，请稍后再试")),
             qPrintable(m_fx->toasts().join('|')));
    m_fx->clearFault(record);
    QTest::qWait(300);   // proves that the calls kept stay
    QVERIFY(orv::queue::callsKept(QStringLiteral("1"), QStringLiteral("0201")) == calls);
    QTest::qWait(300);   // proves that nothing is sent
    QCOMPARE(m_fx->sent(call), 1);
    QCOMPARE(m_fx->applied(call), 0);
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    QVERIFY2(!m_fx->toasts().contains(QStringLiteral("技师804的手牌0201已重叫")), qPrintable(m_fx->toasts().join('|')));
}

bool TestPendingDesks::inAddDialog(
    const std::function<void(QQuickItem *, QObject *, const std::function<void(const QString &)> &)> &inside)
{
    QQuickItem *screen = m_fx->open(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"));
    QQuickItem *normal = shown(screen, QStringLiteral("normalList"));
    if (!waitFor("the waiting guests", [&] { return countOf(normal) == 2; }))
        return false;
    // the card pad the dialog opens by itself is cancelled: a script put on the dialog as it shows
    orvtest::DialogScript script;
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", false}});
    bool scripted = false;
    const auto install = [&] {
        const QList<QObject *> dialogs = m_fx->window()->findChildren<QObject *>(QStringLiteral("addQueueV5Dlg"));
        if (!scripted && !dialogs.isEmpty())
            scripted = script.installOn(dialogs.last());
    };
    const QMetaObject::Connection atShow =
        connect(TouchSteps::instance(), &TouchSteps::stepDialogShowing, this, install);
    // ... and as soon as the dialog exists: it asks for the card on its own a moment after it is
    // made, which a loaded machine may reach before the dialog's showing step (the pad then
    // waited for a person)
    QTimer early;
    early.setInterval(5);
    connect(&early, &QTimer::timeout, this, [&] {
        install();
        if (scripted)
            early.stop();
    });
    early.start();
    bool ran = false;
    const bool opened = orvtest::whileDialogOpen(
        m_fx->window(), [&] { orvtest::tap(shown(screen, QStringLiteral("addButton"))); },
        [&](QQuickItem *dialogItem) {
            const QList<QObject *> dialogs =
                dialogItem->window()->findChildren<QObject *>(QStringLiteral("addQueueV5Dlg"));
            if (dialogs.isEmpty() || !scripted)
                return;
            QObject *vm = dialogs.last()->property("vm").value<QObject *>();
            if (!vm || !waitFor("the card pad cancelled", [&] { return script.done(); }))
                return;
            QQuickItem *item = shown(dialogItem, QStringLiteral("itemCell_0"));
            if (!item)
                return;
            orvtest::tap(item);
            if (!waitFor("the item chosen",
                         [&] { return !vm->property("selectedItemNo").toString().isEmpty(); }))
                return;
            const auto type = [&](const QString &card) {
                script.expectDialog(
                    QStringLiteral("numKeyDlg"),
                    QVariantMap{
                        {"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", card}});
                orvtest::tap(shown(dialogItem, QStringLiteral("cardButton")));
                waitFor("the card typed", [&] { return vm->property("cardNo").toString() == card; });
            };
            ran = true;
            inside(dialogItem, vm, type);
        },
        120000);
    early.stop();
    disconnect(atShow);
    return opened && ran;
}

QTEST_MAIN(TestPendingDesks)
#include "tst_pendingdesks.moc"
