#pragma once

// One script for every question the terminal asks its operator: dialogs opened by name through
// a page's `showDialog` (QML), confirmations through MainClass::showMsgConfirm, and supervisor
// authorisations through DlgManager (the request road's "1021"). Answers are taken in order; a
// question the script does not expect next is answered as a cancel, recorded, and fails the test.
//
//   orvtest::DialogScript script;
//   script.answerConfirmsOf(MainClass::getInstance());     // C++ confirmations
//   script.answerAuthorisations();                          // supervisor dialog
//   script.installOn(page);                                 // a QML item's showDialog
//   script.expectDialog("loginDlg", {{"dlgResult", true}, {"staffNo", "0001"}});
//   script.expectConfirm("确认离房?", 1);
//   script.expectAuth({"1733000000000001", "0001", "林经理"});
//   ... the scenario ...
//   QVERIFY2(script.done(), qPrintable(script.report()));
//
// QML tests reach the same object as a context property and call expectDialog/showDialog.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace orvtest {

class DialogScript : public QObject
{
    Q_OBJECT

public:
    struct Auth
    {
        QString staffId;   // empty: the supervisor cancels
        QString staffNo;
        QString staffName;
    };

    explicit DialogScript(QObject *parent = nullptr);

    // A dialog by name; the result is what the dialog's exec() would return. `message` for
    // confirmations is a part of the question's text ("" matches any).
    Q_INVOKABLE void expectDialog(const QString &name, const QVariant &result = QVariant());
    Q_INVOKABLE void expectConfirm(const QString &message, int answer);
    void expectAuth(const Auth &answer);
    void expectAuthCancel() { expectAuth(Auth()); }

    // The double a page's `showDialog` property is replaced with.
    Q_INVOKABLE QVariant showDialog(const QString &name, const QVariant &properties = QVariant());
    // Replaces `item`'s `showDialog` property (a QML function) with showDialog() of this script.
    bool installOn(QObject *item);
    // Answers `controller`'s msgConfirmSignal(title, msg) through its msgConfirmResult(int)
    // (MainClass; connected by name, so this library needs no application layer).
    void answerConfirmsOf(QObject *controller);
    // Answers DlgManager's authorisation requests.
    void answerAuthorisations();

    // Every question asked so far: "dialog loginDlg", "confirm 确认/离房?", "auth".
    Q_INVOKABLE QStringList asked() const { return m_asked; }
    // The properties each dialog was opened with, in order.
    QVariantList dialogProperties() const { return m_properties; }
    // Every answer was asked for and nothing unexpected came.
    Q_INVOKABLE bool done() const { return m_next == m_script.size() && m_unexpected.isEmpty(); }
    // What was asked, what is still expected and what came unexpected.
    Q_INVOKABLE QString report() const;

private slots:
    void onConfirm(const QString &title, const QString &msg);

private:
    enum class Kind { Dialog, Confirm, Auth };
    struct Step
    {
        Kind kind;
        QString name;
        QVariant answer;
        Auth auth;
    };
    // The next step when it is of `kind` and matches `name`; null otherwise (recorded).
    const Step *take(Kind kind, const QString &name, const QString &asked);

    QList<Step> m_script;
    int m_next = 0;
    QStringList m_asked;
    QStringList m_unexpected;
    QVariantList m_properties;
};

// Answers every confirmation of `controller` (MainClass::showMsgConfirm) by a function that runs
// while the question is open, inside a loop of its own as the dialog's wait is: what it does there
// (calls, timers, a test's steps) happens before the question returns its answer.
//
//   orvtest::ConfirmAnswerer answers(MainClass::getInstance(), [&](const QString &msg) {
//       probeTheCheck();              // a verdict arrives while the question is open
//       return 1;                     // 1: confirmed, anything else: cancelled
//   });
class ConfirmAnswerer : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<int(const QString &message)>;
    ConfirmAnswerer(QObject *controller, Answer answer, QObject *parent = nullptr);

private slots:
    void onConfirm(const QString &title, const QString &msg);

private:
    QPointer<QObject> m_controller;
    Answer m_answer;
};

}   // namespace orvtest
