#pragma once

// The station, the operator and the replies a bath-assistance test works with.

#include "FakeCloudServer.h"
#include "RecordingSpeech.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "common/Sqlite.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "modules/queuedesk/QueueDesk.h"
#include "net/FuncMenuModel.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QStringList>
#include <QtTest>

#include <initializer_list>
#include <memory>

namespace m4test {

inline orvtest::FakeReply ok(const QJsonValue &data)
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

inline orvtest::FakeReply okNoData()
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}});
}

inline orvtest::FakeReply failure(const QString &msg, const QString &code = "500")
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

// Replies that are no read of a desk's lists, by name: a failure, a success without data, and an
// empty record (to a screen that shows guests).
inline QList<QPair<const char *, orvtest::FakeReply>> unreadLists()
{
    return {{"failed", failure("网络异常")},
            {"spoiled", okNoData()},
            {"empty record", orvtest::FakeReply::json(R"({"code":"0","msg":"ok","data":{}})")}};
}

inline QJsonObject entry(const QString &id, const QString &card)
{
    return QJsonObject{{"orderId", id}, {"cardNo", card}, {"createTime", "2026-12-14 10:00:00"},
                       {"lastTime", ""}, {"waitMins", 4}, {"callCount", 0}, {"isHeigh", 0}, {"isChild", 0}};
}

inline orvtest::FakeReply queue(const QJsonArray &normal, const QJsonArray &call = {})
{
    return ok(QJsonObject{{"normalList", normal}, {"heighList", QJsonArray()}, {"passList", QJsonArray()},
                          {"callList", call}});
}

inline orvtest::FakeReply staff(const QString &no, const QStringList &rights)
{
    return ok(QJsonObject{{"staffNo", no}, {"staffName", "员工" + no}, {"permissions", QJsonArray::fromStringList(rights)}});
}

// Station "3", the operator 0001 and a menu with the given function codes.
inline void setTerminal(const QStringList &menu = {"HELP_BASH_WAIT", "CONSUME_CTRL"}, int noPrior = 0)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    if (!config->qtParams())
        config->setQtParams(new QtParamsDto(config));
    config->qtParams()->setPos_num("3");
    config->qtParams()->setIs_sort_v4_no_prior(noPrior);
    config->setOperCode("0001");
    config->userInfo()->setStaffNo("0001");
    config->userInfo()->setStaffName("王前台");
    if (!config->funcMenu())
        config->setFuncMenu(new FuncMenuModel(config));
    QVector<Func_Menu_struct> rows;
    for (const QString &code : menu)
        rows.append({code, code});
    config->funcMenu()->resetRows(rows);
}

// The fake cloud server of a queue desk's view-model test, with what the desk sent; start() also makes
// the settings table the screens read when they open, and speech goes through a recording engine that
// never drains here, so its queue shows what was asked.
class DeskServer : public orvtest::FakeCloudServer
{
public:
    bool start()
    {
        if (!FakeCloudServer::start())
            return false;
        Sqlite store;
        const bool ok = store.open() && store.createTable();
        store.close();
        MainClass::getInstance()->setSpeechInterval(24 * 3600 * 1000);
        MainClass::getInstance()->initTts(std::make_unique<RecordingSpeech>(std::make_shared<SpeechRecord>()));
        return ok;
    }
    QJsonObject lastData(const QString &call) const { return lastRequest(api(call)).jsonData(); }
    int count(const QString &call) const { return requestCount(api(call)); }
    // What the view model put in, without the keys the transport adds (`added`).
    QJsonObject ownKeys(const QString &call, std::initializer_list<const char *> added) const
    {
        QJsonObject data = lastData(call);
        for (const char *key : added)
            data.remove(QLatin1String(key));
        return data;
    }
};

// -- a desk's judges, read by read

// A desk's lists in short: "E1:0 E2:1c E3:0p@S02 E4=C9:1x T804:CE1 T805:", one entry per
// "ID[=CARD]:CALLS" in the order of its list, which the letter after the calls names (none the
// normal waiting list, "p" priority, "c" called, "x" passed), "@ITEM" its service item; its card is
// "C" and the id unless given. "T804:CE1" is a technician with the card he carries ("" none).
inline orv::queue::QueueState listsOf(const QString &text)
{
    orv::queue::QueueState state;
    QHash<int, int> sizes;
    for (const QString &token : text.split(' ', Qt::SkipEmptyParts)) {
        if (token.startsWith('T')) {
            state.staffCards.insert(token.section(':', 0, 0).mid(1), token.section(':', 1));
            continue;
        }
        const QString head = token.section(':', 0, 0);
        QString calls = token.section(':', 1).section('@', 0, 0);
        int list = orv::queue::Normal;
        for (const auto &[letter, kind] : {QPair<QChar, int>{'p', orv::queue::Priority},
                                           QPair<QChar, int>{'c', orv::queue::Called},
                                           QPair<QChar, int>{'x', orv::queue::Passed}}) {
            if (calls.endsWith(letter)) {
                list = kind;
                calls.chop(1);
            }
        }
        const QString id = head.section('=', 0, 0);
        const QString card = head.contains('=') ? head.section('=', 1) : "C" + id;
        state.entries.append({id, card, list, sizes[list]++, calls.toInt(), token.section('@', 1)});
    }
    return state;
}

// What a desk's judge said of each read in turn, one letter a read: E effect, N none yet, X changed
// elsewhere, U unread. The judge is the effect of `memo` (queue::effect with its arguments) against
// the lists `before`; the reads are separated by "|". The second string is what the desk's check
// rebuilt after each read from the memo it stored (as a restart rebuilds it) said of the same reads.
inline QPair<QString, QString> judged(QJsonObject memo, const QString &before, const QString &reads)
{
    const auto letter = [](orv::Seen s) {
        return s == orv::Seen::Effect ? 'E' : s == orv::Seen::NoEffect ? 'N' : s == orv::Seen::Elsewhere ? 'X' : 'U';
    };
    memo.insert("before", orv::queue::stateJson(listsOf(before)));
    const orv::queue::QueueEffect judge = orv::queue::effectFrom(memo, orv::queue::baselineOf(memo));
    QString current;
    // the check's judge of a read that found the lists `current`
    const orv::queue::QueueRead read = [&current](orv::queue::QueueEffect effect) {
        orv::ReadProbe judged;
        judged.judge = [&current, effect](const orv::ReadMade &) { return effect(listsOf(current)); };
        return judged;
    };
    QPair<QString, QString> said;
    for (const QString &lists : reads.split('|')) {
        current = lists;
        said.first += letter(judge(listsOf(lists)));
        const orv::Outcome restored = orv::queue::deskCheck("desk", memo, read, "QUEUE");
        said.second += letter(restored.judge(orv::ReadMade{}));
        memo = restored.memoNow();
    }
    return said;
}

// A row of a judges' table, columns "memo" (QJsonObject), "before", "reads" and "seen": what the
// judge and the rebuilt check said of the reads (judged) is what the row expects.
inline void compareJudgedRow()
{
    QFETCH(QJsonObject, memo);
    QFETCH(QString, before);
    QFETCH(QString, reads);
    QFETCH(QString, seen);
    const QPair<QString, QString> said = judged(memo, before, reads);
    QCOMPARE(said.first, seen);
    QCOMPARE(said.second, seen);
}

} // namespace m4test
