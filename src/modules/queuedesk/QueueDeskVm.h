#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "modules/queuedesk/QueueDesk.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class ApiRes;
class Baa01Service;
class MainClass;

namespace orv {
class PushRefresh;
}

// What the two queue desks (bath assistance and RuvaZ5) do alike: the busy flag of their
// operations, the lists reloaded on the server's change push (first load included, one at a time),
// the calls spoken from the server's call push while the controller does not speak them, the staff
// check, the hand-off of a card to consumption entry and the operator it swaps, and the check of an
// operation sent without an answer (app/pending/PendingOutcome.h) on the desk's queue. A desk names its
// two push topics, loads and reads its lists and speaks its calls.
class QueueDeskVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    // What the desk waits for while an operation's call runs ("正在叫号（助浴队列）…"), "" otherwise.
    ORV_PROPERTY(QString, busyText, setBusyText)
    // One line per live check of this desk's operations, each naming the operation and the card
    // or queue ({"text", "done"}), running ones first; then what an effect seen said.
    Q_PROPERTY(QVariantList checkNotes READ checkNotes NOTIFY checkNotesChanged)

public:
    ~QueueDeskVm() override;

    // The first load: under the same guard as the push reloads, so neither runs inside the other.
    Q_INVOKABLE void init();

    Q_INVOKABLE bool checkStaff(const QString &user, const QString &pwd, const QString &staffUid);
    // Under the busy flag: looks the card up, checks the terminal and the staff member's right,
    // then emits beginConsumeSignal with the flag set again. False only when the card was not
    // looked up (refused or unknown), so the screen asks for it again; true while busy.
    Q_INVOKABLE bool complate(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                              const QString &staffUid);

    Q_INVOKABLE QString getOperCode() const;
    Q_INVOKABLE QString getOperName() const;
    Q_INVOKABLE void setOperCodeName(const QString &code, const QString &name);

    // The station number the queue calls send as "posNo"; empty before the initial configuration.
    static QString posNo();

    QVariantList checkNotes() const { return m_checkNotes; }

public slots:
    void timeEvent();
    // A change topic marks the lists for the next tick; a call topic is spoken here unless the
    // controller speaks the calls ("is_common_play" "1").
    void mqttEvent(QString topic, QString msg);

signals:
    void beginConsumeSignal(QString cardNo, QString staffNo, QString staffName);
    void checkNotesChanged();

protected:
    // `changeTopic` and `callTopic` are parts of the push topics ("ZYCALL_QUEUE", "ZYCALL_DATA").
    QueueDeskVm(const QString &changeTopic, const QString &callTopic, QObject *parent);

    // Loads the lists; run only by the refresh helper (a tick, or init()).
    virtual void loadLists() = 0;
    virtual void speakCalls(const QString &msg) = 0;

    // One operation under the busy flag, admitted by `watch` on `target` (the queue, or one guest
    // of it: guestOf): the call with `data`, "操作成功" on success. Sent without an answer, the
    // lists are checked for `effect` ({"effect": a name of queue::effectFrom, its arguments}) against
    // the lists before the send: read from the server just before (`freshBefore`, for a repeat-add;
    // nothing is sent when they cannot be read) or as the screen shows them. Messages name the
    // target `label`. The check is kept to be rebuilt after a restart (checkKind). `fromBefore`
    // completes the effect from the lists before the send (what the target held then); false when
    // they do not show the target, and nothing is sent.
    using FromBefore = std::function<bool(const orv::queue::QueueState &before, QJsonObject &effect)>;
    void operate(orv::PendingWatch &watch, const QString &target, const QString &label,
                 ApiRes *(Baa01Service::*call)(const QJsonObject &), const QJsonObject &data,
                 const QString &doneText, QJsonObject effect, bool freshBefore = false,
                 const FromBefore &fromBefore = {});
    // The lists just before a send, from the server; empty (after a message) when they cannot be
    // read. The view model may be gone afterwards (a QPointer tells).
    std::optional<orv::queue::QueueState> listsNow();

    // The restorer of this desk's checks (registered by the desk's screen).
    virtual QString checkKind() const = 0;
    // This desk's queue as the checks key it (the station) and name it; one guest of it, by the
    // card the screen shows for the entry (the entry's id when it shows none).
    QString queueTarget() const { return posNo(); }
    QString guestOf(const QString &orderId) const;
    // A desk opened while a check of its queue (or of one of its guests) lives: each watch shows its
    // operation's check at once, before any touch, a running one before one that has ended; so does
    // one brought back after the desk opened (a restart's login restores them afterwards). The
    // desk's notes (checkNotes) follow every check of these operations. A repeat of one of `calls`
    // may call twice (its question says so), of the others book twice.
    void followLiveChecks(std::initializer_list<orv::PendingWatch *> calls,
                          std::initializer_list<orv::PendingWatch *> others);
    // Says under the desk's busy indicator what it waits for while the scope lives.
    class WaitSays
    {
    public:
        WaitSays(QueueDeskVm *vm, const QString &text);
        ~WaitSays();
        WaitSays(const WaitSays &) = delete;
        WaitSays &operator=(const WaitSays &) = delete;

    private:
        QPointer<QueueDeskVm> m_vm;
    };
    virtual QString queueLabel() const = 0;
    // The lists as the checks read them from the server without a word (they outlive the view
    // model); each check judges the desk's own loads of them too.
    virtual orv::queue::QueueRead queueReader() const = 0;
    // The lists as the screen shows them.
    virtual orv::queue::QueueState shownLists() const = 0;
    // "手牌0020" for the entry as the screen shows it; the queue's name for none.
    QString entryName(const QString &orderId) const;

    MainClass *controller() const { return m_main; }
    orv::PushRefresh *pushRefresh() const { return m_push; }
    orv::CardListening &cards() { return m_cards; }

private:
    // A check of one of the desk's operations on its queue or one of its guests.
    bool ofThisDesk(const QString &operation, const QString &target) const;
    // The watch of `operation` shows the best check of the desk when it shows none yet.
    void follow(orv::PendingWatch *watch) const;
    void updateNotes();

    QList<QPointer<orv::PendingWatch>> m_watches;
    QVariantList m_checkNotes;
    MainClass *m_main;
    QString m_changeTopic;
    QString m_callTopic;
    QString m_commonPlay;
    orv::PushRefresh *m_push = nullptr;
    orv::CardListening m_cards;
};
