#pragma once

// Calls whose answer never comes, seen from the program's own window against the local venue:
// the terminal gives up on a held call after a short time limit (on every other call after a long
// one) while the venue holds the call until the test lets it go (applyLate, release) or drops it
// once the terminal has given up (neverApply); the pending-outcome checks run on a short schedule. A test opens a function's screen, touches its
// controls as a person does and compares what the screen says with what the venue did.
//
//   orvtest::OutcomeFixture fx;
//   QVERIFY2(fx.start(), qPrintable(fx.error()));
//   QQuickItem *screen = fx.open("CONSUME_CTRL", "0002", [&](QQuickItem *s) { script.installOn(s); });
//   fx.applyLate("/bca01/saveHandCardOrder");
//   fx.tap(fx.shown(screen, "saveButton"));
//   QVERIFY2(fx.waitForText(screen, "pendingNote", orv::pending::kChecking), orvtest::lastWait());
//   QCOMPARE(fx.applied("/bca01/saveHandCardOrder"), 0);
//   QVERIFY2(fx.release("/bca01/saveHandCardOrder"), orvtest::lastWait());   // applied now
//
// A restart in this process: restart() tears the window down, forgets the checks held in memory
// (their stored copies stay) and brings the window up again; the next login (open()) begins them again.
//
// Order, not time: a late call is applied only when the test releases it, after what it must see
// first (the check's note, a restart done), so the venue acts after the terminal's limit however
// slow the machine; the checks see it at their next probe (or at the push it causes). A dropped
// call is dropped once the terminal has closed its connection. The last probe, 8 s after the
// time-out, decides that a call never came.

#include "DialogScript.h"
#include "ItemFind.h"
#include "ItemWalk.h"
#include "LocalVenue.h"
#include "ProgramWindow.h"
#include "ToastSpy.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/LocalSettings.h"
#include "common/ModalLevels.h"
#include "common/MyMessage.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>

namespace orvtest {

class OutcomeFixture
{
public:
    // The terminal gives up on a call the venue holds (applyLate, neverApply) after this.
    static constexpr int kTimeLimitMs = 2000;
    // ... and on any other call only after this: a loaded machine never turns a read or a login
    // into an unknown outcome.
    static constexpr int kOtherCallsLimitMs = 20000;
    // Probes after the time-out; the last decides.
    static QVector<int> schedule() { return {0, 1000, 3000, 6000, 8000}; }
    // Long enough for the whole schedule and the probes' own waits.
    static constexpr int kCheckEndsWithinMs = 20000;

    ~OutcomeFixture()
    {
        program.reset();
        MainClass::getInstance()->cleanup();
        orv::PendingKnobs::clearAll();
        orv::PendingKnobs::setSchedule({});
        orv::PendingKnobs::setSlowPace(0);
        libcurl::setLimits(libcurl::Limits());
        terminal.reset();
    }

    // The venue with `overlay`, receipts to a file with the local `printer` settings, operator
    // 0001 logged in, the push stream open, the short time limit and schedule, the window.
    bool start(const QMap<QString, QString> &printer = {}, const QJsonObject &overlay = {},
               const QSize &size = {1280, 800})
    {
        if (!venue.start(overlay, {QStringLiteral("--keepalive-ms"), QStringLiteral("500")}))
            return fail(QString::fromUtf8(lastWait()));
        setWaitDiagnosis([this] { return venue.summary(); });
        terminal = std::make_unique<VenueTerminal>(venue);
        if (!terminal->printToFile(printer))
            return fail(QStringLiteral("receipts to a file: ") + terminal->failure());
        if (!terminal->connect()
            || !terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")))
            return fail(terminal->failure());
        MainClass::getInstance()->initMqtt();
        if (!waitFor(QStringLiteral("the venue's push stream"),
                     [this] { return venue.state().value(QStringLiteral("openStreams")).toInt() > 0; }))
            return fail(QString::fromUtf8(lastWait()));
        libcurl::Limits limits;
        limits.totalTimeoutMs = kOtherCallsLimitMs;
        libcurl::setLimits(limits);
        orv::PendingKnobs::setSchedule(schedule());
        program = std::make_unique<ProgramWindow>();
        if (!program->load(size))
            return fail(program->error());
        m_toasts = std::make_unique<ToastSpy>();
        return true;
    }

    // The program stops and starts again, the venue and the store as they are: its window (and every
    // screen on it) goes, the checks in memory are forgotten; the next login restores the stored ones.
    bool restart(const QSize &size = {1280, 800})
    {
        program.reset();
        orv::PendingKnobs::forgetAll();
        program = std::make_unique<ProgramWindow>();
        if (!program->load(size))
            return fail(program->error());
        return true;
    }

    // The venue answers `call` with a failure `code` ("fail"), "1021" ("auth") or a success without
    // data ("spoil") from now on; clearFault() ends it.
    void setFault(const QString &call, const QString &how) const
    {
        if (how == QLatin1String("auth"))
            venue.control("POST", QStringLiteral("auth"), {{QStringLiteral("path"), call}});
        else if (how == QLatin1String("spoil"))
            venue.control("POST", QStringLiteral("fault"),
                          {{QStringLiteral("path"), call},
                           {QStringLiteral("code"), 0},
                           {QStringLiteral("data"), QJsonValue()}});
        else
            venue.control("POST", QStringLiteral("fault"),
                          {{QStringLiteral("path"), call},
                           {QStringLiteral("code"), 500},
                           {QStringLiteral("msg"), QStringLiteral("服务器繁忙")}});
    }
    // The venue answers `call` `ms` late from now on, within the terminal's limit (a slow server);
    // clearFault() ends it.
    void slow(const QString &call, int ms) const
    {
        venue.control("POST", QStringLiteral("fault"), {{QStringLiteral("path"), call}, {QStringLiteral("delayMs"), ms}});
    }
    // Once `call` reaches the venue again (after the requests counted by now), its next replies
    // become `fault` (the venue's fault body; its path is `call`). `watch` polls for it: the caller
    // keeps it alive for as long as it matters.
    void faultAfterNextRequest(QTimer &watch, const QString &call, QJsonObject fault) const
    {
        fault.insert(QStringLiteral("path"), call);
        const int before = sent(call);
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this, &watch, call, fault, before] {
            if (sent(call) <= before)
                return;
            watch.stop();
            venue.control("POST", QStringLiteral("fault"), fault);
        });
        watch.start();
    }
    void clearFault(const QString &call) const
    {
        venue.control("POST", QStringLiteral("fault"),
                      {{QStringLiteral("path"), call}, {QStringLiteral("clear"), true}});
        venue.control("POST", QStringLiteral("auth"),
                      {{QStringLiteral("path"), call}, {QStringLiteral("off"), true}});
    }

    // `staffNo` logged in for `code`, its screen pushed; `pushed` runs on it before its first step.
    QQuickItem *open(const QString &code, const QString &staffNo,
                     const std::function<void(QQuickItem *)> &pushed = {})
    {
        return openAs(code, staffNo, code, pushed);
    }
    // The same with the login made for `loginCode` (a screen the menu does not offer is opened
    // by a login for another function).
    QQuickItem *openAs(const QString &code, const QString &staffNo, const QString &loginCode,
                       const std::function<void(QQuickItem *)> &pushed = {})
    {
        if (!terminal->loginByCard(staffNo, loginCode)) {
            fail(QStringLiteral("login of %1 refused: %2").arg(staffNo, terminal->failure()));
            return nullptr;
        }
        const QVariantMap login{{"dlgResult", true}, {"staffNo", staffNo},    {"userNo", staffNo},
                                {"pwd", QString()},  {"staffUid", QString()}, {"staffId", staffNo}};
        QQuickItem *screen = program->openScreen(code, login, pushed);
        if (!screen)
            fail(program->error());
        return screen;
    }
    // The consumption screen (operator 0002) with `card` typed into its card dialog and loaded,
    // the dialogs watched by `script`; null when it was not reached (the reason in lastWait()).
    Module2Vm *openCard(const QString &card, DialogScript &script, QQuickItem **screen)
    {
        script.expectDialog("numKeyDlg", QVariantMap{{QStringLiteral("dlgResult"), true},
                                                     {QStringLiteral("isRead"), false},
                                                     {QStringLiteral("inputText"), card}});
        *screen = open(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0002"),
                       [&script](QQuickItem *s) { script.installOn(s); });
        if (!*screen)
            return nullptr;
        auto *vm = qobject_cast<Module2Vm *>((*screen)->property("vm").value<QObject *>());
        if (!vm || !waitFor("the card and the items", [&] {
                return vm->cardNo() == card && vm->itemList()->indexOf(QStringLiteral("1005")) >= 0;
            }))
            return nullptr;
        return vm;
    }

    // -- the venue's side

    // The next `call` ("/bba01/openMassRoom") is held by the venue until release(call); the
    // terminal gives up on it after kTimeLimitMs.
    void applyLate(const QString &call) const
    {
        libcurl::limitNext(call, kTimeLimitMs);
        venue.holdNext(call);
    }
    // The next `call` is held until the terminal gives up on it, then dropped before it acts.
    void neverApply(const QString &call) const
    {
        libcurl::limitNext(call, kTimeLimitMs);
        venue.holdNext(call, true);
    }
    // The venue holds `call` now.
    bool held(const QString &call) const { return venue.held().contains(call); }
    // Once the venue holds `call`, lets it go on: it is applied now. False (the reason in
    // lastWait()) when it never came.
    bool release(const QString &call) const
    {
        return waitFor(QStringLiteral("the venue holding %1, released").arg(call),
                       [&] { return venue.release(call) > 0; });
    }
    // Requests of `call` that reached the venue, and those it carried out. The venue logs a
    // request once it has answered or dropped it: a call it holds back is counted afterwards.
    int sent(const QString &call) const { return venue.requestsTo(call).size(); }
    int applied(const QString &call) const
    {
        int n = 0;
        for (const QJsonValue &v : venue.requestsTo(call)) {
            const QJsonObject r = v.toObject();
            // the self-service entry alone answers its success "200"
            const QString code = r.value(QStringLiteral("code")).toString();
            n += r.value(QStringLiteral("accepted")).toBool()
                && (code == QLatin1String("0") || code == QLatin1String("200"));
        }
        return n;
    }
    // The venue's state part ("orders", "queues").
    QJsonArray part(const QString &name) const { return venue.state(name).value(name).toArray(); }
    // The states of the checks in the store ("watched": a first call watched after its repeat).
    static QStringList storedStates()
    {
        QStringList states;
        for (const orv::StoredCheck &row : orv::storedChecks())
            states << row.state;
        return states;
    }
    // The venue's order lines of `card`.
    int orderLines(const QString &card) const
    {
        int n = 0;
        for (const QJsonValue &v : part(QStringLiteral("orders")))
            n += v.toObject().value(QStringLiteral("cardNo")).toString() == card ? 1 : 0;
        return n;
    }
    // One record of the venue's state part ("rooms", "roomDetails") whose `key` is `id`.
    QJsonObject record(const QString &name, const QString &key, const QString &id) const
    {
        for (const QJsonValue &v : part(name)) {
            if (v.toObject().value(key).toVariant().toString() == id)
                return v.toObject();
        }
        return {};
    }

    // -- what the operator sees

    QQuickWindow *window() const { return program->window(); }
    // The toasts since start() or the last clearToasts().
    QStringList toasts() const { return m_toasts->texts(); }
    void clearToasts() { m_toasts->clear(); }
    // The look of the last toast that said `text` ("success", "error", "info"); "" for none.
    QString toastKind(const QString &text) const
    {
        for (int i = m_toasts->size() - 1; i >= 0; --i) {
            if (m_toasts->at(i).at(0).toString() == text)
                return m_toasts->at(i).at(1).toString();
        }
        return QString();
    }
    bool waitForToast(const QString &text, int limitMs = kCheckEndsWithinMs)
    {
        return waitFor(
            QStringLiteral("the toast \"%1\"").arg(text), [&] { return toasts().contains(text); }, limitMs);
    }
    // The shown item named `name` under `root` (the first, in tree order), waited for.
    static QQuickItem *shown(QQuickItem *root, const QString &name, int limitMs = 20000)
    {
        QQuickItem *found = nullptr;
        waitFor(
            QStringLiteral("the item %1").arg(name),
            [&] {
                if (!root)
                    return false;
                for (QQuickItem *item : shownItems(root)) {
                    if (item->objectName() == name)
                        return (found = item) != nullptr;
                }
                return false;
            },
            limitMs);
        return found;
    }
    // The texts of the shown items named `name` under `root`.
    static QStringList texts(QQuickItem *root, const QString &name)
    {
        QStringList out;
        if (!root)
            return out;
        for (QQuickItem *item : shownItems(root)) {
            if (item->objectName() == name)
                out << item->property("text").toString();
        }
        return out;
    }
    // An item named `name` says `text`: as it stands, or after the operation and target it names
    // ("消费保存（手牌0041）：结果未知，正在核对…").
    bool waitForText(QQuickItem *root, const QString &name, const QString &text,
                     int limitMs = kCheckEndsWithinMs)
    {
        return waitFor(
            QStringLiteral("%1 to say \"%2\"").arg(name, text),
            [&] {
                const QStringList said = texts(root, name);
                return std::any_of(said.begin(), said.end(), [&](const QString &line) {
                    return line == text || line.endsWith(QStringLiteral("：") + text);
                });
            },
            limitMs);
    }
    // A touch as a finger gives it, on the item's centre, once the item takes touches.
    void tap(QQuickItem *item) const
    {
        if (item)
            orvtest::tap(item);
    }
    // The QML object of the dialog named `name` open on the window now (its `showDialog` is where
    // a DialogScript goes), null for none.
    QObject *dialogObject(const QString &name) const
    {
        const QList<QObject *> found = window()->findChildren<QObject *>(name);
        return found.isEmpty() ? nullptr : found.last();
    }
    // Runs `trigger`, which leads to a confirmation ("msgConfirmDlg", also a step later), and
    // answers it with a touch on its confirm (`yes`) or cancel button once it takes touches; the
    // question's text goes to `question`. The touch is given from inside the dialog's own wait,
    // once `until` holds (asked while the question stays open: the program goes on meanwhile).
    bool answerConfirmation(const std::function<void()> &trigger, bool yes, QString *question = nullptr,
                            const std::function<bool()> &until = {}, int openForMs = kCheckEndsWithinMs)
    {
        bool answered = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (answered || ModalLevels::swallowsInput())
                return;
            for (QQuickWindow *w : shownWindows()) {
                if ((w->flags() & Qt::WindowType_Mask) != Qt::Dialog)
                    continue;
                QQuickItem *label = findItem(w->contentItem(), QStringLiteral("contentLabel"));
                QQuickItem *button = findItem(
                    w->contentItem(), yes ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton"));
                if (!label || !button)
                    continue;
                answered = true;
                poll.stop();
                if (question)
                    *question = label->property("text").toString();
                if (!orvtest::waitForFrame(w))   // seen before it is answered; a failure still answers it
                    QTest::qFail(orvtest::lastWait(), __FILE__, __LINE__);
                if (until)
                    waitFor(QStringLiteral("the question held open"), until, openForMs);
                const QPointer<QQuickItem> shown(button);
                if (shown)
                    orvtest::tap(button);
                return;
            }
        });
        poll.start();
        trigger();
        return waitFor(QStringLiteral("the confirmation, answered"), [&] { return answered; });
    }

    // The room board under operator 0001's login, room `roomNo`'s tile touched, its dialog
    // `dialogName` ("roomDetailDlg", "openRoomDlg") with `script` installed on it, and the page of
    // its menu entry `action` ("ADD_TIME"; none for "") ready. `inside(dialog, dialogItem, page)`
    // runs in the dialog's wait; the dialog is hidden afterwards when still shown. False when the
    // page was not reached.
    bool atRoom(const QString &roomNo, const QString &dialogName, const QString &action,
                const QString &pageName, DialogScript &script,
                const std::function<void(QObject *dialog, QQuickItem *dialogItem, QQuickItem *page)> &inside)
    {
        QQuickItem *board = open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
        auto *vm = board ? qobject_cast<Module1Vm *>(board->property("vm").value<QObject *>()) : nullptr;
        QQuickItem *grid = shown(board, QStringLiteral("roomGrid"));
        int row = -1;
        if (!vm || !grid || !waitFor("the room on the board", [&] {
                const int role = vm->pRoomModel()->roleNames().key("roomNo");
                for (int i = 0; i < vm->pRoomModel()->rowCount(); ++i)
                    row = vm->pRoomModel()->index(i, 0).data(role).toString() == roomNo ? i : row;
                return row >= 0;
            }))
            return false;
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        if (!tile)
            return false;
        bool ran = false;
        const bool opened = whileDialogOpen(
            window(), [&] { tap(tile); },
            [&](QQuickItem *dialogItem) {
                QObject *dialog = dialogObject(dialogName);
                if (!dialog || !script.installOn(dialog))
                    return;
                QObject *roomVm = dialog->property("roomVm").value<QObject *>();
                if (!waitFor("the dialog's room",
                             [&] { return roomVm->property("roomNo").toString() == roomNo; }))
                    return;
                QQuickItem *page = nullptr;
                if (!action.isEmpty()) {
                    if (QQuickItem *menu = shown(dialogItem, QStringLiteral("menuGrid")))
                        QMetaObject::invokeMethod(menu, "forceLayout");
                    tap(shown(dialogItem, QStringLiteral("menu_") + action));
                    if (!waitFor(QStringLiteral("the page ") + pageName, [&] {
                            page = dialog->property("page").value<QQuickItem *>();
                            return page && page->objectName() == pageName && page->property("ready").toBool();
                        }))
                        return;
                }
                ran = true;
                const QPointer<QQuickItem> alive(dialogItem);
                inside(dialog, dialogItem, page);
                if (alive && dialogShown(alive))
                    hideDialog(alive);
            },
            120000);
        return opened && ran;
    }

    QString error() const { return m_error; }

    LocalVenue venue;
    std::unique_ptr<VenueTerminal> terminal;
    std::unique_ptr<ProgramWindow> program;

private:
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    std::unique_ptr<ToastSpy> m_toasts;
    QString m_error;
};

}   // namespace orvtest
