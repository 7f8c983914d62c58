#include "common/DlgManager.h"

#include "common/Singleton.h"

#include <QDebug>

DlgManager::DlgManager(QObject *parent)
    : QObject(parent)
{
}

DlgManager *DlgManager::getInstance()
{
    return orv::Singleton<DlgManager>::instance([] { return new DlgManager; });
}

auth_struct DlgManager::showAuthDlg()
{
    m_lastAuth = auth_struct();

    auth_struct answer;
    m_pending.append(&answer);
    emit authSignal();
    m_pending.removeLast();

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
