// A view model's side of one operation: the admission of a send on a target, the repeat question
// and the judgement of its answer (when it is given and up to the send), the guard written as the
// call goes out, and the state of the watched target for QML.

#include "app/pending/PendingWatch.h"

#include "app/MainClass.h"
#include "common/MyMessage.h"

#include <QDebug>

namespace orv {

QString effectMayShowSays(const PendingOutcome &check)
{
    return QStringLiteral("%1：读到的结果可能已包含上次的操作，也可能是本机的其他操作所致，无法区分，未再次提交，请核对后再操作")
        .arg(check.heading());
}

PendingWatch::PendingWatch(QObject *vm, QString operation, QString title)
    : QObject(vm)
    , m_operation(std::move(operation))
    , m_title(std::move(title))
{
    PendingRegistry *registry = PendingRegistry::instance();
    connect(registry, &PendingRegistry::changed, this, &PendingWatch::onChanged);
    connect(registry, &PendingRegistry::effectSeen, this, &PendingWatch::onEffect);
    connect(registry, &PendingRegistry::memoMoved, this, &PendingWatch::onMemoMoved);
}

void PendingWatch::setTarget(const QString &target)
{
    if (target == m_target)
        return;
    m_target = target;
    clearPass();
    m_doneNote.clear();
    emit changed();
}

void PendingWatch::clearPass()
{
    m_passed.clear();
    m_asked.clear();
}

bool PendingWatch::checking() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check && check->state() == PendingOutcome::Checking;
}

bool PendingWatch::unconfirmed() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check && check->state() == PendingOutcome::Unconfirmed;
}

bool PendingWatch::asksFirst() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check && check->asksFirst();
}

QString PendingWatch::note() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    if (check && check->state() != PendingOutcome::Sending && check->state() != PendingOutcome::Done)
        return check->stateNote();
    return m_doneNote;
}

QString PendingWatch::heading() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check ? check->heading() : QString();
}

QJsonObject PendingWatch::memo() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check ? check->memo() : QJsonObject();
}

bool PendingWatch::admit(const QString &target)
{
    PendingOutcome::holdVerdicts();
    setTarget(target);
    clearPass();
    const QPointer<PendingWatch> self(this);
    for (;;) {
        PendingOutcome *check = PendingOutcome::find(m_operation, target);
        if (check && check->state() == PendingOutcome::Unconfirmed && check->dayOld()) {
            check->expire();
            continue;
        }
        if (!check) {
            m_askAgain = false;
            if (!m_doneNote.isEmpty()) {
                m_doneNote.clear();
                emit changed();
            }
            return true;
        }
        if (check->state() == PendingOutcome::Done)
            return false;   // seen done: said once the road has returned
        if (!check->asksFirst()) {
            MyMessage::getInstance()->showMessage(
                QStringLiteral("%1：正在核对上次操作的结果，请稍候").arg(check->heading()), MyMessage::Info);
            return false;
        }
        // The confirmation draws markup: the target's name comes from the server or the operator.
        // Asked again, it names what was read since (the page shows it too); a check that could not
        // read its target says so, as its note does, not that the server did not confirm it.
        const QString heading = check->heading().toHtmlEscaped();
        const QString question = check->effectMayShow()
            ? QStringLiteral("%1：%2。读到的结果可能已包含上次的操作（也可能是本机的其他操作所致），再次提交可能%3。确定再次提交吗？")
                  .arg(heading, check->stateNote().toHtmlEscaped(), m_twice)
            : check->unread()
            ? QStringLiteral("%1：%2。再次提交可能%3。确定再次提交吗？")
                  .arg(heading, check->stateNote().toHtmlEscaped(), m_twice)
            : m_askAgain
            ? QStringLiteral("%1：%2。服务器未确认上次的操作，再次提交可能%3。确定再次提交吗？")
                  .arg(heading, check->stateNote().toHtmlEscaped(), m_twice)
            : QStringLiteral("%1：服务器未确认上次的操作，再次提交可能%2。确定再次提交吗？").arg(heading, m_twice);
        m_askAgain = false;
        const QPointer<PendingOutcome> asked(check);
        const int elsewhereBefore = check->elsewhereSeen();
        const int effectsBefore = m_effects;
        const int answer = MainClass::getInstance()->showMsgConfirm(QStringLiteral("提示"), question);
        if (!self || answer != 1)
            return false;
        // the check went on meanwhile: the answer is judged against what it knows now
        if (m_effects != effectsBefore || (asked && asked->state() == PendingOutcome::Done))
            return false;   // its effect was seen: nothing is sent, the done text is said
        if (!asked || PendingOutcome::find(m_operation, target) != asked)
            continue;   // replaced or gone: judged afresh
        if (asked->elsewhereSeen() != elsewhereBefore) {
            asked->tellHeld();   // what was read is said and shown before the question comes again
            if (!self)
                return false;
            m_askAgain = true;
            continue;
        }
        if (asked->effectMayShow()) {
            // a read showed its effect, which the terminal's other call may have made as well:
            // nothing read since tells them apart, so nothing is sent
            MyMessage::getInstance()->showMessage(effectMayShowSays(*asked), MyMessage::Error);
            return false;
        }
        // the guard stays: the repeat's own row replaces it as the repeat is sent
        qWarning().noquote() << "pending outcome:" << m_operation << asked->logTarget()
                             << "to be sent again, the operator confirmed";
        setTarget(target);
        m_passed = target;
        m_asked = asked;
        m_elsewhereAtAnswer = asked->elsewhereSeen();
        m_effectsAtAnswer = m_effects;
        m_doneNote.clear();
        emit changed();
        return true;
    }
}

PendingWatch::Pass PendingWatch::recheck(const QString &target)
{
    PendingOutcome *check = PendingOutcome::find(m_operation, target);
    if (!confirmed(target)) {
        // admitted without a check: one begun meanwhile is judged by a new admission
        if (!check)
            return Pass::Go;
        clearPass();
        return Pass::AskAgain;
    }
    if (m_effects != m_effectsAtAnswer || (check && check->state() == PendingOutcome::Done)) {
        clearPass();   // its effect was seen after the answer: nothing is sent
        return Pass::Stop;
    }
    if (!m_asked || check != m_asked) {
        clearPass();   // replaced or gone meanwhile: judged afresh
        return Pass::AskAgain;
    }
    if (check->elsewhereSeen() != m_elsewhereAtAnswer || check->effectMayShow()) {
        clearPass();
        check->tellHeld();
        m_askAgain = true;
        return Pass::AskAgain;
    }
    return Pass::Go;
}

bool PendingWatch::admitSend(const QString &target)
{
    if (confirmed(target) && target == m_target)
        return recheck(target) == Pass::Go;   // otherwise the next send asks again
    return admit(target);
}

PendingSend PendingWatch::sending(Outcome outcome)
{
    clearPass();
    m_doneNote.clear();
    return PendingSend(
        PendingOutcome::beginSend(m_operation, m_title, m_target, std::move(outcome), parent()));
}

void PendingWatch::onChanged(const QString &operation, const QString &target)
{
    if (operation == m_operation && target == m_target)
        emit changed();
}

void PendingWatch::onEffect(const QString &operation, const QString &target, const QString &note)
{
    if (operation != m_operation || target != m_target)
        return;
    ++m_effects;
    m_doneNote = note;
    emit changed();
    emit done();
}

void PendingWatch::onMemoMoved(const QString &operation, const QString &target, const QJsonObject &memo)
{
    if (operation == m_operation && target == m_target)
        emit memoMoved(memo);
}

}   // namespace orv
