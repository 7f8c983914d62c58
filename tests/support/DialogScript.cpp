/*
 * Plays a fixed list of answers to the questions a test run brings up. The expect calls append
 * steps to one list, and the QML dialogs, the confirmations and the authorisation signal draw from
 * it through take(), so the order holds across the three kinds. m_next marks the step due; a
 * question that does not fit leaves it in place and fails the test. ConfirmAnswerer stands apart
 * from the script and gets its answer from a function.
 */
#include "DialogScript.h"

#include "common/DlgManager.h"

#include <QEventLoop>
#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>
#include <QtTest>

namespace orvtest {

DialogScript::DialogScript(QObject *parent)
    : QObject(parent)
{
}

void DialogScript::expectDialog(const QString &name, const QVariant &result)
{
    m_script.append({Kind::Dialog, name, result, Auth()});
}

void DialogScript::expectConfirm(const QString &message, int answer)
{
    m_script.append({Kind::Confirm, message, answer, Auth()});
}

void DialogScript::expectAuth(const Auth &answer)
{
    m_script.append({Kind::Auth, QString(), QVariant(), answer});
}

// The kind must fit in every case; a dialog's name must be equal, a confirmation need only contain
// the expected text, and an authorisation has no name to compare. The pointer leads into m_script,
// so use it before another step is appended.
const DialogScript::Step *DialogScript::take(Kind kind, const QString &name, const QString &asked)
{
    m_asked << asked;
    const Step *step = m_next < m_script.size() ? &m_script.at(m_next) : nullptr;
    const bool fits = step && step->kind == kind && (kind != Kind::Dialog || step->name == name)
        && (kind != Kind::Confirm || name.contains(step->name));
    if (!fits) {
        m_unexpected << asked;
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: %1\n%2").arg(asked, report())), __FILE__,
                     __LINE__);
        return nullptr;
    }
    ++m_next;
    return step;
}

QVariant DialogScript::showDialog(const QString &name, const QVariant &properties)
{
    m_properties << properties;
    const Step *step = take(Kind::Dialog, name, QStringLiteral("dialog ") + name);
    return step ? step->answer : QVariant();
}

bool DialogScript::installOn(QObject *item)
{
    QJSEngine *engine = item ? qjsEngine(item) : nullptr;
    if (!engine)
        return false;
    // Wrapped by newQObject() without a parent, the script could otherwise be deleted by the
    // JavaScript garbage collector.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QJSValue wrap =
        engine->evaluate(QStringLiteral("(function (script) { return function (name, properties) {"
                                        " return script.showDialog(name, properties); }; })"));
    const QJSValue scripted = wrap.call({engine->newQObject(this)});
    // a var property keeps a function only when given as a QJSValue
    return scripted.isCallable() && item->setProperty("showDialog", QVariant::fromValue(scripted));
}

void DialogScript::answerConfirmsOf(QObject *controller)
{
    connect(controller, SIGNAL(msgConfirmSignal(QString, QString)), this, SLOT(onConfirm(QString, QString)));
}

void DialogScript::onConfirm(const QString &title, const QString &msg)
{
    // Title and message are joined, so with the title 确认 and the message 离房? the expected text may
    // be 离房? or 确认/离房?.
    const Step *step = take(Kind::Confirm, title + QLatin1Char('/') + msg,
                            QStringLiteral("confirm ") + title + QLatin1Char('/') + msg);
    if (step)
        QMetaObject::invokeMethod(sender(), "msgConfirmResult", Q_ARG(int, step->answer.toInt()));
}

void DialogScript::answerAuthorisations()
{
    DlgManager *dialogs = DlgManager::getInstance();
    connect(dialogs, &DlgManager::authSignal, this, [this, dialogs] {
        const Step *step = take(Kind::Auth, QString(), QStringLiteral("auth"));
        if (step && !step->auth.staffId.isEmpty())
            dialogs->authResult(step->auth.staffId, step->auth.staffNo, step->auth.staffName);
    });
}

QString DialogScript::report() const
{
    QStringList expected;
    for (int i = m_next; i < m_script.size(); ++i) {
        const Step &s = m_script.at(i);
        expected << (s.kind == Kind::Dialog        ? QStringLiteral("dialog ") + s.name
                         : s.kind == Kind::Confirm ? QStringLiteral("confirm ") + s.name
                                                   : QStringLiteral("auth"));
    }
    return QStringLiteral("asked: [%1]; still expected: [%2]; unexpected: [%3]")
        .arg(m_asked.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")),
             m_unexpected.join(QStringLiteral(", ")));
}

ConfirmAnswerer::ConfirmAnswerer(QObject *controller, Answer answer, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_answer(std::move(answer))
{
    connect(controller, SIGNAL(msgConfirmSignal(QString, QString)), this, SLOT(onConfirm(QString, QString)));
}

void ConfirmAnswerer::onConfirm(const QString &title, const QString &msg)
{
    Q_UNUSED(title)
    int answer = 0;
    QEventLoop open;
    // The zero timer fires only inside open.exec(), so the function runs in a nested event loop
    // and may itself wait for events.
    QTimer::singleShot(0, &open, [&] {
        answer = m_answer(msg);
        open.quit();
    });
    open.exec();
    // The controller may have been destroyed while the loop ran; the QPointer is null then.
    if (m_controller)
        QMetaObject::invokeMethod(m_controller, "msgConfirmResult", Q_ARG(int, answer));
}

}   // namespace orvtest
