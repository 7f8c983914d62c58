#include "common/MyMessage.h"

#include "common/CardMask.h"
#include "common/Singleton.h"

#include <QDebug>

namespace {
const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");
const QString kInfo = QStringLiteral("info");
} // namespace

MyMessage::MyMessage(QObject *parent)
    : QObject(parent)
{
}

MyMessage *MyMessage::getInstance()
{
    return orv::Singleton<MyMessage>::instance([] { return new MyMessage(); });
}

void MyMessage::showMessage(QString msg, int infoType)
{
    const QString &type = infoType == 1 ? kSuccess : infoType == 2 ? kError : kInfo;
    emitMessage(msg, type);
}

void MyMessage::ShowError(QString msg)
{
    emitMessage(msg, kError);
}

void MyMessage::showError(QString msg)
{
    qDebug().noquote() << orv::messageForLog(msg);
    emitMessage(msg, kError);
}

void MyMessage::showOk(QString msg)
{
    emitMessage(msg, kSuccess);
}

void MyMessage::emitMessage(const QString &msg, const QString &type)
{
    if (type == kError && !errorShown(msg))
        return;
    show(msg, type);
}

void MyMessage::show(const QString &msg, const QString &type)
{
    // One toast: a new message replaces what it shows, and a success held back for the toast it
    // replaces has lost its moment (the new message may be another operation's error). A queued
    // message cut short waits again, first in line.
    m_okAfterError.clear();
    if (m_onScreenQueued && m_toastUp)
        m_queued.prepend(*m_onScreenQueued);
    m_onScreenQueued.reset();
    m_errorOnScreen = type == kError;
    if (m_errorOnScreen)
        ++m_errors;
    emit showMessageSignal(msg, type);
}

void MyMessage::showOkAfterErrorsSince(quint64 errorMark, QString msg)
{
    if (m_errors > errorMark && m_errorOnScreen)
        m_okAfterError = msg;
    else
        showOk(msg);
}

void MyMessage::showQueued(QString msg, Kind kind)
{
    const Toast toast{msg, kind == Success ? kSuccess : kind == Error ? kError : kInfo};
    if (toast.type == kError && !errorShown(msg))
        return;
    if (m_queued.contains(toast) || (m_toastUp && m_onScreenQueued == toast))
        return;
    m_queued.append(toast);
    if (!m_toastUp)
        showNext();
}

void MyMessage::toastShown()
{
    m_toastUp = true;
}

void MyMessage::toastHidden()
{
    m_toastUp = false;
    m_errorOnScreen = false;
    m_onScreenQueued.reset();
    if (!m_okAfterError.isEmpty()) {
        const QString msg = m_okAfterError;
        m_okAfterError.clear();
        showOk(msg);
        return;
    }
    showNext();
}

void MyMessage::showNext()
{
    if (m_queued.isEmpty())
        return;
    const Toast next = m_queued.takeFirst();
    show(next.msg, next.type);   // the error filter was asked when it was queued
    m_onScreenQueued = next;
}
