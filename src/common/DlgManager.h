#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// The supervisor who authorised a call. An empty staffId means not authorised.
struct auth_struct
{
    QString staffId;
    QString staffNo;
    QString staffName;
};

// Bridge through which the request road asks the QML side for a supervisor authorisation and
// gets the answer back synchronously. The root window runs the whole dialog inside authSignal().
class DlgManager : public QObject
{
    Q_OBJECT

public:
    static DlgManager *getInstance();

    // Clears the last result, emits authSignal() and returns what the dialog answered
    // (three empty texts on cancel or when nothing is connected).
    auth_struct showAuthDlg();

    // The dialog's answer. Taken only while a showAuthDlg() is waiting for one: any other
    // caller could otherwise plant a supervisor for the next authorisation.
    Q_INVOKABLE void authResult(const QString &staffId, const QString &staffNo,
                                const QString &staffName);

    // The answer of the last finished showAuthDlg().
    QString lastStaffId() const { return m_lastAuth.staffId; }
    auth_struct lastAuth() const { return m_lastAuth; }
    bool isWaiting() const { return !m_pending.isEmpty(); }

signals:
    void authSignal();

private:
    explicit DlgManager(QObject *parent = nullptr);

    auth_struct m_lastAuth;
    // One slot per waiting showAuthDlg(), innermost last: a nested authorisation (a timer's
    // call asking for one while the outer dialog is open) answers only its own wait.
    QVector<auth_struct *> m_pending;
};
