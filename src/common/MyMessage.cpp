/*
 * Sends reports to the operator out as showMessageSignal. Ordinary messages pass through
 * emitMessage, which counts errors and notes whether one is on screen; showOkAfterErrorsSince uses
 * both to hold a success back until toastHidden releases it. tellLater leaves that state
 * untouched.
 */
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
    // Logged before the filter is asked, so an error whose toast is dropped is still logged.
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
    // One toast: a new message replaces what it shows, and a success held back for the toast it
    // replaces has lost its moment (the new message may be another operation's error).
    m_okAfterError.clear();
    m_errorOnScreen = type == kError;
    if (m_errorOnScreen)
        ++m_errors;
    emit showMessageSignal(msg, type);
}

void MyMessage::showOkAfterErrorsSince(quint64 errorMark, QString msg)
{
    // With a mark of 3, one error shown since makes m_errors 4 and the success waits, unless that
    // toast has already gone.
    if (m_errors > errorMark && m_errorOnScreen)
        m_okAfterError = msg;
    else
        showOk(msg);
}

void MyMessage::tellLater(QString msg, Kind kind)
{
    const QString &type = kind == Success ? kSuccess : kind == Error ? kError : kInfo;
    if (type == kError && !errorShown(msg))
        return;
    // True only during the emit, so a slot must run directly, not queued, to see it.
    m_toldLater = true;
    emit showMessageSignal(msg, type);
    m_toldLater = false;
}

void MyMessage::toastHidden()
{
    m_errorOnScreen = false;
    if (m_okAfterError.isEmpty())
        return;
    // Copied because the member is emptied before the text is shown.
    const QString msg = m_okAfterError;
    m_okAfterError.clear();
    showOk(msg);
}
