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

auth_struct DlgManager::showAuthDlg(const QString &reason)
{
    m_lastAuth = auth_struct();

    auth_struct answer;
    m_pending.append(&answer);
    const QString outer = std::exchange(m_reason, reason);
    if (m_reason != outer)
        emit reasonChanged();
    emit authSignal();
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
