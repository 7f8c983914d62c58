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
    // Why the dialog asks again (the staff named before may not authorise), empty on a first ask;
    // set while the dialog is open.
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
    // What the authorisation is for and who may give it ("退款需主管授权"), as the work that may
    // need one named it (Purpose); a general text when it named nothing.
    Q_PROPERTY(QString purpose READ purpose NOTIFY purposeChanged)

public:
    static DlgManager *getInstance();

    // Names what an authorisation asked for while it lives is for; scopes nest, the inner one
    // names, and the outer text comes back when it ends.
    class Purpose
    {
    public:
        explicit Purpose(const QString &text);
        ~Purpose();
        Purpose(const Purpose &) = delete;
        Purpose &operator=(const Purpose &) = delete;

    private:
        QString m_outer;
    };

    static const QString kGeneralPurpose;

    // Clears the last result, emits authSignal() and returns what the dialog answered
    // (three empty texts on cancel or when nothing is connected); `reason` is shown meanwhile,
    // after the staff member the last authorisation named, who was refused.
    auth_struct showAuthDlg(const QString &why = QString());
    QString reason() const { return m_reason; }
    QString purpose() const { return m_purpose.isEmpty() ? kGeneralPurpose : m_purpose; }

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
    void reasonChanged();
    void purposeChanged();

private:
    explicit DlgManager(QObject *parent = nullptr);

    void setPurpose(const QString &text);

    auth_struct m_lastAuth;
    QString m_reason;
    QString m_purpose;
    // One slot per waiting showAuthDlg(), innermost last: a nested authorisation (a timer's
    // call asking for one while the outer dialog is open) answers only its own wait.
    QVector<auth_struct *> m_pending;
};
