/*
 * Carries a queue desk's operations from the touch to a checked outcome and keeps its lists and
 * notes current. Pushes and ticks go to one refresh helper, which is handed loadLists() and the
 * busy state. operate() holds the busy flag, takes the lists as they stand before the send and
 * ties the call to a PendingWatch, so that a call without an answer can be judged against them.
 * The notes and the choice of check to show work from m_watches, which stays empty until
 * followLiveChecks() is called.
 */
#include "modules/queuedesk/QueueDeskVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "modules/queuedesk/QueueDesk.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

#include <QPointer>
#include <QVariantMap>
#include <QVector>

#include <algorithm>
#include <optional>
#include <tuple>

QueueDeskVm::QueueDeskVm(const QString &changeTopic, const QString &callTopic, QObject *parent)
    : BaseObject(parent)
    , m_main(MainClass::getInstance())
    , m_changeTopic(changeTopic)
    , m_callTopic(callTopic)
    , m_commonPlay(m_main->getSqlData(orv::keys::kIsCommonPlay))
    , m_cards(this)
{
    connect(m_main, &MainClass::mqttSignal, this, &QueueDeskVm::mqttEvent);
    // The topic filter outlives the constructor's arguments, so it holds its own copy of
    // changeTopic. The other two lambdas read the view model each time they run.
    m_push = new orv::PushRefresh(
        this, [changeTopic](const QString &topic) { return topic.contains(changeTopic); },
        [this] { return !isEnabled(); }, [this] { loadLists(); });
}

// The derived desk is already gone at this point, so loadLists() and speakCalls() can no longer be
// called: every source that could lead to them is cut off first.
QueueDeskVm::~QueueDeskVm()
{
    m_cards.stop();
    disconnect(m_main, &MainClass::mqttSignal, this, &QueueDeskVm::mqttEvent);
    m_push->stop();
}

void QueueDeskVm::init()
{
    m_push->reloadNow();   // no tick's load runs inside this one, nor this one inside a tick's
}

void QueueDeskVm::timeEvent()
{
    m_push->tick();
}

void QueueDeskVm::mqttEvent(QString topic, QString msg)
{
    if (topic.isEmpty())
        return;
    // The helper hears the controller's pushes too: a flag set twice is still one load.
    m_push->onPush(topic, msg);
    // Tested apart from the change topic, so one push may both mark the lists and be spoken. The
    // setting was read once in the constructor; a change to it counts from the next view model.
    if (topic.contains(m_callTopic) && !msg.isEmpty() && m_commonPlay != QLatin1String("1"))
        speakCalls(msg);
}

void QueueDeskVm::operate(orv::PendingWatch &watch, const QString &target, const QString &label,
                          ApiRes *(Baa01Service::*call)(const QJsonObject &), const QJsonObject &data,
                          const QString &doneText, QJsonObject effect, bool freshBefore,
                          const FromBefore &fromBefore)
{
    orv::BusyScope<QueueDeskVm> busy(this, &QueueDeskVm::isEnabled, &QueueDeskVm::setIsEnabled);
    if (!busy)
        return;
    const WaitSays says(this, QStringLiteral("正在%1（%2）…").arg(watch.title(), label));
    const QPointer<QueueDeskVm> self(this);
    // The untouched effect: each run of the preparation starts from it, not from one already
    // completed with older lists.
    const QJsonObject given = effect;
    if (orv::ask(
            this, [&] { return (Baa01Service::getInstance()->*call)(data); },
            orv::AskOptions()
                .pending(watch, target,
                         [&] {
                             // effect is captured by reference, so the check is built from what
                             // the preparation below has put into it. When the check is done, the
                             // lists are marked for a reload.
                             return orv::queue::deskCheck(checkKind(), effect, queueReader(), m_changeTopic)
                                 .whenDone([this] { m_push->markPending(); });
                         })
                .preparedBy([&] {
                    // the lists the check compares with, after the admission: as they are now
                    const std::optional<orv::queue::QueueState> before = freshBefore ? listsNow() : shownLists();
                    // Reading the lists waits, and the view model may be destroyed meanwhile, so
                    // self is tested before any member is used. Missing lists need no message
                    // here: listsNow() has shown it.
                    if (!self || !before)
                        return false;
                    // a repeat counts from the lists only as far as they reach the check it repeats
                    const orv::PendingOutcome *live = orv::PendingOutcome::find(watch.operation(), target);
                    if (freshBefore && live
                        && orv::queue::countsBelow(orv::queue::baselineOf(live->memo()).lists(), *before)) {
                        MyMessage::getInstance()->ShowError(orv::queue::kQueueUnread);
                        return false;
                    }
                    effect = given;
                    if (fromBefore && !fromBefore(*before, effect)) {
                        MyMessage::getInstance()->ShowError(orv::queue::kQueueUnread);
                        return false;
                    }
                    // Inserted last, so these four keys win over entries of the same name from the
                    // caller or from fromBefore.
                    effect.insert(QStringLiteral("before"), orv::queue::stateJson(*before));
                    effect.insert(QStringLiteral("posNo"), posNo());
                    effect.insert(QStringLiteral("label"), label);
                    effect.insert(QStringLiteral("done"), doneText);
                    return true;
                })))
        MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
}

QString QueueDeskVm::entryName(const QString &orderId) const
{
    const orv::queue::QueueState shown = shownLists();
    const orv::queue::EntryState *e = shown.find(orderId);
    return e ? QStringLiteral("手牌%1").arg(e->cardNo) : queueLabel();
}

void QueueDeskVm::followLiveChecks(std::initializer_list<orv::PendingWatch *> calls,
                                   std::initializer_list<orv::PendingWatch *> others)
{
    QList<orv::PendingWatch *> watches = calls;
    for (orv::PendingWatch *call : calls)
        call->repeatMay(QStringLiteral("重复叫号"));
    watches << QList<orv::PendingWatch *>(others);
    for (orv::PendingWatch *watch : qAsConst(watches)) {
        // Must come before follow(): ofThisDesk() knows an operation only by the watches in this
        // list. The order of the list, calls first, is also the order of the notes.
        m_watches << watch;
        follow(watch);
        connect(watch, &orv::PendingWatch::changed, this, &QueueDeskVm::updateNotes);
    }
    // a check restored (or begun elsewhere) after the desk opened is shown as soon as it lives
    connect(orv::PendingRegistry::instance(), &orv::PendingRegistry::changed, this,
            [this](const QString &operation, const QString &target) {
                if (!ofThisDesk(operation, target))
                    return;
                for (const QPointer<orv::PendingWatch> &watch : qAsConst(m_watches)) {
                    // Only a watch without a target is moved; one that already shows a guest or
                    // the queue keeps it.
                    if (watch && watch->operation() == operation && watch->target().isEmpty())
                        follow(watch);
                }
                updateNotes();
            });
    updateNotes();
}

bool QueueDeskVm::ofThisDesk(const QString &operation, const QString &target) const
{
    const QString queue = queueTarget();
    // The colon keeps stations apart: for queue "01", the targets "01" and "01:0020" belong to the
    // desk, but "012:0020" does not.
    if (target != queue && !target.startsWith(queue + QLatin1Char(':')))
        return false;
    for (const QPointer<orv::PendingWatch> &watch : m_watches) {
        if (watch && watch->operation() == operation)
            return true;
    }
    return false;
}

void QueueDeskVm::follow(orv::PendingWatch *watch) const
{
    const orv::PendingOutcome *shown = nullptr;
    for (const orv::PendingOutcome *check : orv::PendingOutcome::all()) {
        if (!ofThisDesk(check->operation(), check->target()) || check->operation() != watch->operation())
            continue;
        // The first check found is kept, and gives way only if it is unconfirmed and the new one
        // is not. Unconfirmed, running A, running B therefore ends with A. With no check at all
        // the watch keeps its target.
        if (!shown || (shown->state() == orv::PendingOutcome::Unconfirmed
                       && check->state() != orv::PendingOutcome::Unconfirmed))
            shown = check;
    }
    if (shown)
        watch->setTarget(shown->target());
}

void QueueDeskVm::updateNotes()
{
    struct Line
    {
        int order;   // running checks, then those that ended unconfirmed, then what was done
        int watch;   // by the desk's order of its operations
        QString target;
        QString text;
    };
    QVector<Line> lines;
    for (int i = 0; i < m_watches.size(); ++i) {
        const orv::PendingWatch *watch = m_watches.at(i);
        if (!watch)
            continue;
        for (const orv::PendingOutcome *check : orv::PendingOutcome::all()) {
            if (check->operation() != watch->operation() || !ofThisDesk(check->operation(), check->target()))
                continue;
            const QString note = check->stateNote();
            if (!note.isEmpty())
                lines.append({check->state() == orv::PendingOutcome::Unconfirmed ? 1 : 0, i, check->target(),
                              QStringLiteral("%1：%2").arg(check->heading(), note)});
        }
        // what the effect of the watched target said, while no check of it speaks
        const orv::PendingOutcome *watched = orv::PendingOutcome::find(watch->operation(), watch->target());
        if (!watch->note().isEmpty() && (!watched || watched->stateNote().isEmpty()))
            lines.append({2, i, watch->target(), watch->note()});
    }
    // Compared by order, then watch, then target: a running check of the second watch (0, 1) comes
    // before an unconfirmed one of the first (1, 0), and a done line (2, 0) follows both. Targets
    // compare as text.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::tie(a.order, a.watch, a.target) < std::tie(b.order, b.watch, b.target);
    });
    QVariantList notes;
    for (const Line &line : qAsConst(lines))
        notes << QVariantMap{{QStringLiteral("text"), line.text}, {QStringLiteral("done"), line.order == 2}};
    // Unchanged notes emit nothing, so the screen does not rebuild its lines for each signal that
    // leads here.
    if (notes == m_checkNotes)
        return;
    m_checkNotes = notes;
    emit checkNotesChanged();
}

QueueDeskVm::WaitSays::WaitSays(QueueDeskVm *vm, const QString &text)
    : m_vm(vm)
{
    vm->setBusyText(text);
}

QueueDeskVm::WaitSays::~WaitSays()
{
    // The text is cleared, not put back to an earlier one, so these scopes must not be nested. The
    // QPointer covers a view model destroyed during the wait.
    if (m_vm)
        m_vm->setBusyText(QString());
}

QString QueueDeskVm::guestOf(const QString &orderId) const
{
    const orv::queue::QueueState shown = shownLists();
    const orv::queue::EntryState *e = shown.find(orderId);
    return orv::queue::guestTarget(queueTarget(), e && !e->cardNo.isEmpty() ? e->cardNo : orderId);
}

std::optional<orv::queue::QueueState> QueueDeskVm::listsNow()
{
    // Fetched before the wait, while the view model surely exists. If it is gone afterwards, the
    // result is empty and no message is shown.
    const orv::queue::QueueRead read = queueReader();
    const QPointer<QueueDeskVm> self(this);
    const std::optional<orv::queue::QueueState> now = orv::queue::readLists(read);
    if (!self)
        return std::nullopt;
    if (!now)
        MyMessage::getInstance()->ShowError(orv::queue::kQueueUnread);
    return now;
}

bool QueueDeskVm::checkStaff(const QString &user, const QString &pwd, const QString &staffUid)
{
    return orv::queue::checkStaff(this, user, pwd, staffUid);
}

bool QueueDeskVm::complate(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                           const QString &staffUid)
{
    std::optional<orv::queue::ConsumeHandOff> handOff;
    bool cardRead = false;
    {
        // The inner block ends the busy scope before the signal goes out, so a slot that starts an
        // operation is not turned away as busy.
        orv::BusyScope<QueueDeskVm> busy(this, &QueueDeskVm::isEnabled, &QueueDeskVm::setIsEnabled);
        if (!busy)
            return true;
        handOff = orv::queue::prepareConsumeHandOff(this, cardNo, rfid, user, pwd, staffUid, &cardRead);
    }
    // The two results are separate: a card that was looked up but then refused for the staff
    // member gives no hand-off, yet still returns true.
    if (handOff)
        emit beginConsumeSignal(handOff->cardNo, handOff->staffNo, handOff->staffName);
    return cardRead;
}

QString QueueDeskVm::getOperCode() const
{
    return GlobalConfig::getInstance()->operCode();
}

QString QueueDeskVm::getOperName() const
{
    return orv::queue::operName();
}

void QueueDeskVm::setOperCodeName(const QString &code, const QString &name)
{
    orv::queue::setOperator(code, name);
}

QString QueueDeskVm::posNo()
{
    // Asked anew on each call, so queueTarget() keys checks by the station number of that moment.
    return orv::queue::stationNo();
}
