#pragma once

#include "serializer/OrvProperty.h"

#include <QObject>
#include <QString>

#include <functional>

// The one channel through which screens, the settings store, readers and the printer report
// to the operator. The root window turns showMessageSignal into a toast.
class MyMessage : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, message, setMessage)

public:
    // The looks of a toast, numbered as showMessage takes them.
    enum Kind { Info = 0, Success = 1, Error = 2 };

    static MyMessage *getInstance();

    // 1 = success, 2 = error, any other number = info.
    Q_INVOKABLE void showMessage(QString msg, int infoType);
    // Error toast only.
    Q_INVOKABLE void ShowError(QString msg);
    // Error toast, and the text goes to the daily log as well.
    Q_INVOKABLE void showError(QString msg);
    Q_INVOKABLE void showOk(QString msg);

    // A success after a step that may have reported an error (a receipt that did not print):
    // when an error shown since `errorMark` is still on screen, the success waits until that
    // toast has gone, so that the operator sees both. A message that replaces the toast first
    // drops the waiting success.
    quint64 errorMark() const { return m_errors; }
    void showOkAfterErrorsSince(quint64 errorMark, QString msg);
    // A message the program tells by itself once the touch it may answer has returned (what a
    // check of an unknown outcome concludes). It goes out at once, like every message, with
    // toldLater() true while it does: the toast then shows it behind what it shows now, never in
    // its place (Message.qml). It replaces nothing, so a success held behind an error still waits.
    void tellLater(QString msg, Kind kind);
    // True while the message going out was told later (the root window asks it).
    Q_INVOKABLE bool toldLater() const { return m_toldLater; }

    // The toast tells when it has gone (its time ran out, or it was clicked away).
    Q_INVOKABLE void toastHidden();

    // Consulted before every error toast; false drops it. PushRefresh uses it so that a failing
    // background refresh does not repeat its message. Empty: every error is shown.
    using ErrorFilter = std::function<bool(const QString &msg)>;
    void setErrorFilter(ErrorFilter filter) { m_errorFilter = std::move(filter); }

signals:
    void showMessageSignal(QString msg, QString infoType);
    // --- named by the system, not emitted yet ----------------------------------------------
    // Connected by the root window; nothing emits them, pages open the busy dialog directly.
    void openBusyDlgSignal();
    void closeBusyDlgSignal();
    // --- end of named, not emitted yet -----------------------------------------------------

private:
    explicit MyMessage(QObject *parent = nullptr);
    void emitMessage(const QString &msg, const QString &type);

    quint64 m_errors = 0;           // errors shown so far
    bool m_errorOnScreen = false;   // the toast shows an error now
    QString m_okAfterError;         // a success waiting for the error's toast to go
    bool m_toldLater = false;       // the message going out now was told later

    bool errorShown(const QString &msg) const { return !m_errorFilter || m_errorFilter(msg); }

    ErrorFilter m_errorFilter;
};
