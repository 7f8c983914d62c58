/*
 * Turns a signal into a synchronous question: showAuthDlg() puts a pointer to its local answer in
 * m_pending and emits authSignal(), and authResult() writes through the last pointer while that
 * emit is still running. Purpose scopes swap the text that explains the request and put the outer
 * one back when they end.
 */
#include "common/DlgManager.h"

#include "common/Singleton.h"

#include <QDebug>

#include <utility>

DlgManager::DlgManager(QObject *parent)
    : QObject(parent)
{
}

DlgManager *DlgManager::getInstance()
{
    return orv::Singleton<DlgManager>::instance([] { return new DlgManager; });
}

const QString DlgManager::kGeneralPurpose = QStringLiteral("此操作需主管授权");

DlgManager::Purpose::Purpose(const QString &text)
    : m_outer(getInstance()->m_purpose)
{
    getInstance()->setPurpose(text);
}

DlgManager::Purpose::~Purpose()
{
    getInstance()->setPurpose(m_outer);
}

void DlgManager::setPurpose(const QString &text)
{
    if (m_purpose == text)
        return;
    m_purpose = text;
    emit purposeChanged();
}

auth_struct DlgManager::showAuthDlg(const QString &why)
{
    // asked again: the staff member just named is the one refused, and the reason names him
    QString reason = why;
    if (!why.isEmpty() && !m_lastAuth.staffId.isEmpty()) {
        const QString who = m_lastAuth.staffName.isEmpty()
            ? m_lastAuth.staffNo
            : QStringLiteral("%1(%2)").arg(m_lastAuth.staffName, m_lastAuth.staffNo);
        reason = QStringLiteral("%1：%2").arg(who, why);
    }
    // Cleared after the name went into the reason. While the dialog is open lastStaffId() reads
    // empty, and a nested ask names nobody.
    m_lastAuth = auth_struct();

    auth_struct answer;
    m_pending.append(&answer);
    const QString outer = std::exchange(m_reason, reason);
    if (m_reason != outer)
        emit reasonChanged();
    emit authSignal();
    // The pointer leads into this stack frame, so it must leave the list before the return.
    m_pending.removeLast();
    if (std::exchange(m_reason, outer) != outer)
        emit reasonChanged();

    m_lastAuth = answer;
    return answer;
}

void DlgManager::authResult(const QString &staffId, const QString &staffNo,
                            const QString &staffName)
{
    if (m_pending.isEmpty()) {
        qWarning() << "DlgManager: authorisation result ignored, no authorisation is pending";
        return;
    }
    *m_pending.last() = auth_struct{staffId, staffNo, staffName};
}
