// Queue and hand-card records: mapping from replies with every key, defaults for missing keys,
// the setter rules that differ between records, what each holder deletes (at once or later), and
// the WeChat binding result that copies into a record of its own.
#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/queues/SelfOrderRecords.h"
#include "dto/queues/WxBindRecords.h"
#include "serializer/DefaultObjectFactory.h"

#include "RecordTestHelpers.h"
#include "ServiceTestKit.h"
#include "SignalCounter.h"

#include <QtTest>

#include <memory>

using namespace recordtest;

namespace {

// The default factory, remembering every record it made.
class WatchingFactory : public IObjectFactory
{
public:
    // Hands creation on to the default factory and notes the result. A failed creation is passed
    // back as null and not noted, so the size of the list is the number of records really made.
    void *create(const QMetaObject *metaObject) const override
    {
        void *made = m_factory.create(metaObject);
        if (made)
            created.append(static_cast<QObject *>(made));
        return made;
    }
    // Guarded pointers turn null when their record is deleted, but their entries stay, so the list
    // tells both how many were made and which are gone. Mutable because create() is const.
    mutable QList<QPointer<QObject>> created;

private:
    DefaultObjectFactory m_factory;
};

} // namespace

// Most tests read a stored reply into its wrapper and compare the fields, then change or delete
// the records and watch the outcome. Ownership is tested with guarded pointers gathered before the
// deletion: what is gone straight away was deleted directly, and what goes after a pass of
// deferred deletions was released with deleteLater. The number of passes is therefore part of what
// is tested, and draining everything at once would hide the difference.
class TestQueueRecords : public QObject
{
    Q_OBJECT

private slots:
    // Wrappers held by a unique_ptr die at the end of a test and may leave their record pending;
    // this pass takes it before the next test starts.
    void cleanup() { runDeferredDeletes(); }

    void cardDetailFromReply();
    void cardDetailDefaults();
    void cardDetailSetters();
    void cardDetailCopy();
    void bathQueueFromReply();
    void bathQueueOwnership();
    void queueListSetters();
    void passLogPage();
    void ruvaZ5QueueFromReply();
    void ruvaZ5QueueOwnership();
    void ruvaZ5Items();
    void selfOrderCard();
    void selfOrderSummary();
    void selfOrderSummaryOwnership();
    void selfOrderDetailAndTickets();
    void ticketPriceTolerance_data();
    void ticketPriceTolerance();
    void wxBindFreshWrapper();
    void wxBindSetData();
    void wxBindFromReply();
    void wxBindReleasesMappedRecord();
    void wxBindKeepsCallersParentlessRecord();
};

void TestQueueRecords::cardDetailFromReply()
{
    std::unique_ptr<GetHardCardDetail> reply(readReply<GetHardCardDetail>("baa01/getHardCardInfo"));
    const CardDetailDto *card = reply->data();
    QVERIFY(card);
    // The record has no QObject parent, so the wrapper's destructor must release it; Qt's parent
    // and child deletion would not.
    QVERIFY(!card->parent());
    QCOMPARE(card->cardNo(), QStringLiteral("0A1B2C3D"));
    QCOMPARE(card->name(), QStringLiteral("男宾手牌"));
    QCOMPARE(card->kind(), QStringLiteral("M"));
    QCOMPARE(card->kindName(), QStringLiteral("男宾"));
    QCOMPARE(card->status(), QStringLiteral("1"));
    QCOMPARE(card->statusVal(), QStringLiteral("在用"));
    QCOMPARE(card->isChild(), QStringLiteral("1"));
    QCOMPARE(card->isLost(), QStringLiteral("1"));
    QCOMPARE(card->openid(), QStringLiteral("oWx-7f3a"));
    QCOMPARE(card->checkinTime(), QStringLiteral("2026-12-14 09:30:00"));
    QCOMPARE(card->groupId(), QStringLiteral("g-17"));
    QCOMPARE(card->remark(), QStringLiteral("常客"));
    QCOMPARE(card->getConsumeLimit(), 2000.5);
    // Converted to a QList on both sides so that the comparison covers the elements and their
    // order.
    QCOMPARE(QList<QString>(card->rooms()), (QList<QString>{"A101", "A102"}));
}

void TestQueueRecords::cardDetailDefaults()
{
    std::unique_ptr<GetHardCardDetail> reply(readReply<GetHardCardDetail>("baa01/getHardCardInfo_cardNoOnly"));
    const CardDetailDto *card = reply->data();
    QVERIFY(card);
    QCOMPARE(card->cardNo(), QStringLiteral("0A1B2C3E"));
    // A missing status, isChild or isLost reads as "0", while the other texts stay empty. Code
    // that tests these three must compare with "0" and not with an empty text.
    QCOMPARE(card->status(), QStringLiteral("0"));
    QCOMPARE(card->isChild(), QStringLiteral("0"));
    QCOMPARE(card->isLost(), QStringLiteral("0"));
    QVERIFY(card->name().isEmpty() && card->statusVal().isEmpty() && card->remark().isEmpty());
    QCOMPARE(card->getConsumeLimit(), 0.0);
    QVERIFY(card->rooms().isEmpty());
    // The server's interface has no consumeLimit() getter; the property reads through getConsumeLimit.
    QCOMPARE(card->property("consumeLimit").toDouble(), 0.0);
    QCOMPARE(CardDetailDto::staticMetaObject.indexOfMethod("consumeLimit()"), -1);

    // Without a "data" key no record is made, so callers have to check data() for null.
    std::unique_ptr<GetHardCardDetail> none(readText<GetHardCardDetail>(R"({"code":"0"})"));
    QVERIFY(!none->data());
}

void TestQueueRecords::cardDetailSetters()
{
    CardDetailDto card;
    QSignalSpy limit(&card, &CardDetailDto::consumeLimitChanged);
    // The same tiny difference counts at zero and not at 100: 0 to 1e-13 signals, 100 to
    // 100.0000000000001 does not. The tolerance is thus relative to the amounts; a fixed one wide
    // enough for the second case would swallow the first.
    card.setConsumeLimit(1e-13);
    QCOMPARE(limit.count(), 1);
    card.setConsumeLimit(100.0);
    card.setConsumeLimit(100.0000000000001);
    QCOMPARE(limit.count(), 2);

    QSignalSpy rooms(&card, &CardDetailDto::roomsChanged);
    card.setRooms(Array<QString>{"A101", "A102"});
    QCOMPARE(rooms.count(), 1);
    // Rooms are compared by content, so a new array with equal entries is no change, but the same
    // entries in another order are.
    card.setRooms(Array<QString>{"A101", "A102"});
    QCOMPARE(rooms.count(), 1);
    card.setRooms(Array<QString>{"A102", "A101"});
    QCOMPARE(rooms.count(), 2);
}

void TestQueueRecords::cardDetailCopy()
{
    std::unique_ptr<GetHardCardDetail> reply(readReply<GetHardCardDetail>("baa01/getHardCardInfo"));
    CardDetailDto copy(reply->data());
    orvtest::checkDeepCopy(reply->data(), &copy);
    QCOMPARE(copy.getConsumeLimit(), 2000.5);
    // The copy has its own room list: replacing it leaves the two rooms of the original in place.
    copy.setRooms(Array<QString>{"B201"});
    QCOMPARE(QList<QString>(reply->data()->rooms()), (QList<QString>{"A101", "A102"}));
}

void TestQueueRecords::bathQueueFromReply()
{
    std::unique_ptr<GetBathQueueList> reply(readReply<GetBathQueueList>("baa01/getBathQueueList"));
    const BathQueueList *queue = reply->data();
    QVERIFY(queue);
    QCOMPARE(queue->normalList().size(), 3);
    // A missing list reads as an empty one, so the four lists can be walked without a check once
    // the queue itself is there.
    QVERIFY(queue->heighList().isEmpty());   // key missing
    QCOMPARE(queue->passList().size(), 1);
    QCOMPARE(queue->callList().size(), 2);

    const BathQueueDto *first = queue->normalList().at(0);
    QCOMPARE(first->cardNo(), QStringLiteral("0A000001"));
    QCOMPARE(first->createTime(), QStringLiteral("2026-12-14 10:01:00"));
    QCOMPARE(first->waitMins(), qint64(12));
    QCOMPARE(first->isHeigh(), 0);
    QCOMPARE(first->callCount(), 0);
    QCOMPARE(first->orderId(), QStringLiteral("bq-1"));
    QCOMPARE(first->isChild(), 1);
    // Stored as sent: only 1 counts as set, which is the screens' rule.
    QCOMPARE(queue->normalList().at(1)->isChild(), 2);
    QCOMPARE(queue->callList().at(0)->isHeigh(), 2);
    const BathQueueDto *passed = queue->passList().at(0);
    QCOMPARE(passed->isHeigh(), 1);
    QCOMPARE(passed->callCount(), 3);
    QCOMPARE(passed->lastTime(), QStringLiteral("2026-12-14 10:09:00"));
}

void TestQueueRecords::bathQueueOwnership()
{
    // A plain pointer, because the moment of deletion is what is tested here.
    auto *reply = readReply<GetBathQueueList>("baa01/getBathQueueList");
    BathQueueList *queue = reply->data();
    const QList<QPointer<QObject>> entries = treeOf(queue);
    // Three normal, one passed and two called entries; the fourth list is empty.
    QCOMPARE(entries.size(), 6);
    QPointer<QObject> record(queue);

    delete reply;   // the queue goes later, readable until then
    QVERIFY(!record.isNull());
    QCOMPARE(alive(entries), 6);
    // One pass removes the queue and its six entries together, so the queue's destructor deletes
    // them directly. Had it deferred them, they would need a second pass.
    runDeferredDeletes();
    QVERIFY(record.isNull());
    QCOMPARE(alive(entries), 0);

    std::unique_ptr<GetBathQueueList> none(readText<GetBathQueueList>(R"({"code":"0"})"));
    QVERIFY(!none->data());
}

void TestQueueRecords::queueListSetters()
{
    std::unique_ptr<GetBathQueueList> reply(readReply<GetBathQueueList>("baa01/getBathQueueList"));
    BathQueueList *queue = reply->data();
    QSignalSpy normal(queue, &BathQueueList::normalListChanged);
    // Handing back the held list must do nothing. If the setter released the old entries first, it
    // would delete the very ones it is given.
    queue->setNormalList(queue->normalList());
    QCOMPARE(normal.count(), 0);
    // A copy of the array with the same entry pointers. Swapping the outer two changes the order
    // alone, which still counts as a change, and the entries must live on: bq-3 is read from the
    // first place afterwards.
    Array<BathQueueDto *> turned = queue->normalList();
    std::swap(turned[0], turned[2]);
    queue->setNormalList(turned);
    QCOMPARE(normal.count(), 1);
    QCOMPARE(queue->normalList().at(0)->orderId(), QStringLiteral("bq-3"));
}

void TestQueueRecords::passLogPage()
{
    auto *reply = readReply<GetBathQuqeuePassLogList>("baa01/getBathQueuePassLog");
    const GetBathQuquePassLog *page = reply->data();
    QVERIFY(page);
    // The total is the server's figure and not the length of the list: 57 in all, two on this
    // page.
    QCOMPARE(page->total(), qint64(57));
    QCOMPARE(page->list().size(), 2);
    const BathQueuePassLogDto *entry = page->list().at(1);
    QCOMPARE(entry->cardNo(), QStringLiteral("0A000007"));
    QCOMPARE(entry->cardName(), QStringLiteral("女宾"));
    QCOMPARE(entry->ext(), QStringLiteral("超时未到"));
    QCOMPARE(entry->operNo(), QStringLiteral("0002"));
    QCOMPARE(entry->operName(), QStringLiteral("李娜"));
    QCOMPARE(entry->deviceName(), QStringLiteral("前台2号机"));
    QCOMPARE(entry->createTime(), QStringLiteral("2026-12-14 10:15:00"));
    const QList<QPointer<QObject>> tree = treeOf(reply);
    // The walk starts at the wrapper, so the page counts as well: one page and two entries.
    QCOMPARE(tree.size(), 3);
    delete reply;
    // A single pass is enough, as with the bath queue: the page is deferred and takes its entries
    // along.
    runDeferredDeletes();
    QCOMPARE(alive(tree), 0);
}

void TestQueueRecords::ruvaZ5QueueFromReply()
{
    std::unique_ptr<GetRuvaZ5QueueList> reply(readReply<GetRuvaZ5QueueList>("baa01/getRuvaZ5QueueList"));
    const RuvaZ5QueueList *queue = reply->data();
    QVERIFY(queue);
    // One filled list must not depend on the others: three come out empty here while heighList
    // holds its two entries.
    QVERIFY(queue->staffList().isEmpty());
    QCOMPARE(queue->heighList().size(), 2);
    QVERIFY(queue->normalList().isEmpty());
    QVERIFY(queue->passList().isEmpty());
    const RuvaZ5QueueDto *entry = queue->heighList().at(1);
    QCOMPARE(entry->orderId(), QStringLiteral("rq-2"));
    QCOMPARE(entry->cardNo(), QStringLiteral("0A000012"));
    QCOMPARE(entry->createTime(), QStringLiteral("2026-12-14 10:02:00"));
    QCOMPARE(entry->lastTime(), QStringLiteral("2026-12-14 10:20:00"));
    QCOMPARE(entry->waitMins(), qint64(13));
    QCOMPARE(entry->needWaitMins(), qint64(25));
    QCOMPARE(entry->callCount(), 2);
    QCOMPARE(entry->itemNo(), QStringLiteral("I02"));
    QCOMPARE(entry->itemName(), QStringLiteral("推拿"));
    QCOMPARE(entry->staffNum(), QStringLiteral("3006"));
    QCOMPARE(entry->type(), QStringLiteral("1"));
}

void TestQueueRecords::ruvaZ5QueueOwnership()
{
    auto *reply = readReply<GetRuvaZ5QueueList>("baa01/getRuvaZ5QueueList_full");
    RuvaZ5QueueList *queue = reply->data();
    QCOMPARE(queue->staffList().size(), 4);
    const RuvaZ5StaffDto *busy = queue->staffList().at(1);
    QCOMPARE(busy->staffNo(), QStringLiteral("3006"));
    QCOMPARE(busy->pzMode(), QStringLiteral("0"));
    QCOMPARE(busy->pzModeVal(), QStringLiteral("轮钟"));
    QCOMPARE(busy->status(), QStringLiteral("5"));
    QCOMPARE(busy->statusVal(), QStringLiteral("服务中"));
    QCOMPARE(busy->itemNo(), QStringLiteral("I02"));
    QCOMPARE(busy->itemName(), QStringLiteral("推拿"));
    QCOMPARE(busy->leftMins(), qint64(35));
    QCOMPARE(busy->waitMins(), qint64(0));
    QCOMPARE(busy->cardNo(), QStringLiteral("0A000012"));
    QCOMPARE(busy->roomNo(), QStringLiteral("A101"));
    // The last technician shows the defaults of a list element: empty texts and zero minutes, not
    // values carried over from the entries before.
    const RuvaZ5StaffDto *bare = queue->staffList().at(3);
    QCOMPARE(bare->staffNo(), QStringLiteral("3008"));
    QVERIFY(bare->status().isEmpty() && bare->itemName().isEmpty() && bare->cardNo().isEmpty());
    QCOMPARE(bare->leftMins(), qint64(0));
    QCOMPARE(bare->waitMins(), qint64(0));

    // One entry in each of the three lists and four technicians: seven objects.
    const QList<QPointer<QObject>> tree = treeOf(queue);
    QCOMPARE(tree.size(), 7);
    delete reply;
    // Deleting the wrapper leaves the whole tree readable for now; the next pass takes the queue
    // with its entries and technicians.
    QCOMPARE(alive(tree), 7);
    runDeferredDeletes();
    QCOMPARE(alive(tree), 0);
}

void TestQueueRecords::ruvaZ5Items()
{
    auto *reply = readReply<GetRuvaZ5ItemList>("baa01/getRuvaZ5ItemList");
    QCOMPARE(reply->data().size(), 5);
    const RuvaZ5ItemDto *item = reply->data().at(1);
    QCOMPARE(item->id(), QStringLiteral("I02"));
    QCOMPARE(item->code(), QStringLiteral("TN45"));
    QCOMPARE(item->name(), QStringLiteral("推拿"));
    QCOMPARE(item->price(), 128.5);
    QCOMPARE(item->unit(), QStringLiteral("次"));
    QCOMPARE(item->timeMins(), 45);
    // The wrapper holds the list itself with no record in between, so the walk finds just the five
    // items.
    const QList<QPointer<QObject>> items = treeOf(reply);
    QCOMPARE(items.size(), 5);
    delete reply;
    // No pass is run before this check: this wrapper deletes its items at once, unlike the queue
    // wrappers, which defer. A pointer to an item must not be used once the wrapper is gone.
    QCOMPARE(alive(items), 0);

    // The price compares exactly, unlike every other amount.
    RuvaZ5ItemDto priced;
    priced.setPrice(12.0);
    QSignalSpy price(&priced, &RuvaZ5ItemDto::priceChanged);
    // The step is 1e-12 on 12, about 8e-14 of the amount. A relative tolerance like that of
    // consumeLimit would treat the two as equal, so the signal shows that this setter has none.
    priced.setPrice(12.000000000001);
    QCOMPARE(price.count(), 1);
    priced.setPrice(12.000000000001);
    QCOMPARE(price.count(), 1);
    RuvaZ5ItemDto copy(&priced);
    QCOMPARE(copy.price(), 12.000000000001);

    // Where data is a list, a missing key gives an empty list and not null.
    std::unique_ptr<GetRuvaZ5ItemList> none(readText<GetRuvaZ5ItemList>(R"({"code":"0"})"));
    QVERIFY(none->data().isEmpty());
}

void TestQueueRecords::selfOrderCard()
{
    std::unique_ptr<GetCardSelfOrder> reply(readReply<GetCardSelfOrder>("baa01/getCardSelfOrder"));
    const CardSelfOrderDto *card = reply->data();
    QVERIFY(card);
    QCOMPARE(card->cardno(), QStringLiteral("0A1B2C3D"));
    QCOMPARE(card->ticketNum(), 3);
    QCOMPARE(card->selfNum(), 1);
    QCOMPARE(card->id(), QStringLiteral("so-5521"));

    // The key is spelled cardno, and keys are matched with their case: the value under cardNo is
    // passed over instead of replacing the right one.
    std::unique_ptr<GetCardSelfOrder> sparse(
        readText<GetCardSelfOrder>(R"({"code":"0","data":{"cardno":"0A1B2C3E","cardNo":"ignored"}})"));
    QCOMPARE(sparse->data()->cardno(), QStringLiteral("0A1B2C3E"));
    QCOMPARE(sparse->data()->ticketNum(), 0);
    QCOMPARE(sparse->data()->selfNum(), 0);
    QVERIFY(sparse->data()->id().isEmpty());
}

void TestQueueRecords::selfOrderSummary()
{
    std::unique_ptr<GetTrmSelfOrderSum> reply(readReply<GetTrmSelfOrderSum>("baa01/getTrmSelfOdrSum"));
    const TrmSelfOrderSumDto *sum = reply->data();
    QVERIFY(sum);
    QVERIFY(sum->sumInfo());
    QCOMPARE(sum->sumInfo()->itemName(), QStringLiteral("自助门票"));
    QCOMPARE(sum->sumInfo()->sumNum(), 42);
    QCOMPARE(sum->sumInfo()->sumAmount(), 1260.5);
    QCOMPARE(sum->cardTypeSumInfo().size(), 3);
    const SelfCardSumDto *girls = sum->cardTypeSumInfo().at(1);
    QCOMPARE(girls->cardTypeName(), QStringLiteral("女宾"));
    QCOMPARE(girls->cardType(), QStringLiteral("F"));
    QCOMPARE(girls->itemName(), QStringLiteral("自助门票"));
    QCOMPARE(girls->sumNum(), 15);

    // A reply can lack the total and still carry card types. The summary is then there with a null
    // sumInfo(), which callers have to check separately.
    std::unique_ptr<GetTrmSelfOrderSum> partial(readReply<GetTrmSelfOrderSum>("baa01/getTrmSelfOdrSum_noSumInfo"));
    QVERIFY(partial->data());
    QVERIFY(!partial->data()->sumInfo());
    QCOMPARE(partial->data()->cardTypeSumInfo().size(), 1);

    SelfSumInfoDto info;
    QSignalSpy amount(&info, &SelfSumInfoDto::sumAmountChanged);
    info.setSumAmount(58.0);
    // The difference lies within the tolerance, so the count stays at the one signal from setting
    // 58.
    info.setSumAmount(58.0000000000001);
    QCOMPARE(amount.count(), 1);
}

void TestQueueRecords::selfOrderSummaryOwnership()
{
    auto *reply = readReply<GetTrmSelfOrderSum>("baa01/getTrmSelfOdrSum");
    const QList<QPointer<QObject>> tree = treeOf(reply);
    QCOMPARE(tree.size(), 5);   // summary, total, three card types
    delete reply;
    // Two passes for two levels: the first deletes the summary, whose destructor deletes the card
    // types and defers the total, and the second deletes the total.
    runDeferredDeletes();
    runDeferredDeletes();
    QCOMPARE(alive(tree), 0);

    // The summary itself deletes its card types at once and defers its total.
    std::unique_ptr<GetTrmSelfOrderSum> again(readReply<GetTrmSelfOrderSum>("baa01/getTrmSelfOdrSum"));
    TrmSelfOrderSumDto *sum = again->data();
    again->setData(nullptr);   // the wrapper no longer holds it: it is ours to delete
    // The total and the card types are collected while the summary still exists, since it can't be
    // asked for them after the deletion.
    QPointer<QObject> info(sum->sumInfo());
    QList<QPointer<QObject>> cardTypes;
    for (SelfCardSumDto *type : sum->cardTypeSumInfo())
        cardTypes.append(type);
    delete sum;
    QCOMPARE(alive(cardTypes), 0);
    QVERIFY(!info.isNull());
    runDeferredDeletes();
    QVERIFY(info.isNull());
}

void TestQueueRecords::selfOrderDetailAndTickets()
{
    std::unique_ptr<GetTrmSelfOrderDetail> detail(readReply<GetTrmSelfOrderDetail>("baa01/getTrmSelfOdrDetail"));
    QCOMPARE(detail->data().size(), 2);
    QCOMPARE(detail->data().at(1)->cardNo(), QStringLiteral("0A1B2C3E"));
    QCOMPARE(detail->data().at(1)->itemName(), QStringLiteral("自助门票"));
    QCOMPARE(detail->data().at(1)->createtime(), QStringLiteral("2026-12-14 09:40:17"));

    auto *tickets = readReply<GetPkgTktsList>("baa01/getPkgTktsList");
    QCOMPARE(tickets->data().size(), 4);
    const TpInfoDto *pack = tickets->data().at(1);
    QCOMPARE(pack->id(), QStringLiteral("tk-02"));
    QCOMPARE(pack->name(), QStringLiteral("洗浴+足疗套票"));
    QCOMPARE(pack->isPackTicket(), 1);
    QCOMPARE(pack->price(), 168.5);
    QCOMPARE(tickets->data().at(2)->isPackTicket(), 2);   // not a package ticket: only 1 is
    const QList<QPointer<QObject>> four = treeOf(tickets);
    QCOMPARE(four.size(), 4);
    delete tickets;
    // Ticket records go at once with their wrapper, like the items of getRuvaZ5ItemList, so no
    // pass is needed.
    QCOMPARE(alive(four), 0);
}

// Each row gives the price held, the price set next and the number of signals the second call must
// send. 58 to 58.0000000000001 is a relative difference of about 2e-15 and counts as equal.
void TestQueueRecords::ticketPriceTolerance_data()
{
    QTest::addColumn<double>("held");
    QTest::addColumn<double>("incoming");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero to zero") << 0.0 << 0.0 << 0;
    QTest::newRow("zero to a cent") << 0.0 << 0.01 << 1;
    QTest::newRow("within tolerance") << 58.0 << 58.0000000000001 << 0;
}

void TestQueueRecords::ticketPriceTolerance()
{
    QFETCH(double, held);
    QFETCH(double, incoming);
    QFETCH(int, expected);
    TpInfoDto ticket;
    // Set before the spy exists, so that the count covers the incoming price alone.
    ticket.setPrice(held);
    QSignalSpy price(&ticket, &TpInfoDto::priceChanged);
    ticket.setPrice(incoming);
    QCOMPARE(price.count(), expected);
}

// This wrapper has a record from the start and is its parent, where the wrappers of the card and
// the queues give null until a reply brings data. Its own getters can therefore be used before any
// reply.
void TestQueueRecords::wxBindFreshWrapper()
{
    GetWxBindQrcode wrapper;
    QVERIFY(wrapper.data());
    QCOMPARE(wrapper.data()->parent(), &wrapper);
    QVERIFY(wrapper.cardNo().isEmpty() && wrapper.checkinTime().isEmpty() && wrapper.qrcode().isEmpty());
    QVERIFY(wrapper.data()->cardNo().isEmpty());
}

void TestQueueRecords::wxBindSetData()
{
    // Gives the other record a parent, so that the end of the test deletes it and a change of
    // parent by the wrapper would be noticed.
    QObject owner;   // a caller's record stays the caller's
    auto *other = new WxBindQrcodeData(&owner);
    other->setCardNo("0A1B2C3D");
    other->setCheckinTime("2026-12-14 09:30:00");
    other->setQrcode("https://wx.example.cn/bind?t=1");

    // Declared outside the block to see, after the wrapper is gone, whether its record went with
    // it.
    QPointer<WxBindQrcodeData> own;
    {
        GetWxBindQrcode wrapper;
        own = wrapper.data();
        QSignalSpy data(&wrapper, &GetWxBindQrcode::dataChanged);
        // Counts the signals of the wrapper's own record, apart from dataChanged on the wrapper.
        // The two follow different rules in the calls below.
        orvtest::AllSignals fields(wrapper.data());

        // Null: the record and its values stay, the signal still comes.
        wrapper.setData(nullptr);
        QCOMPARE(data.count(), 1);
        QCOMPARE(wrapper.data(), own.data());

        // Its own record: nothing at all.
        wrapper.setData(wrapper.data());
        QCOMPARE(data.count(), 1);
        QCOMPARE(fields.total(), 0);

        wrapper.setData(other);
        QCOMPARE(data.count(), 2);
        // All three fields were empty and now differ, so each signals once.
        QCOMPARE(fields.total(), 3);
        QCOMPARE(wrapper.data(), own.data());   // copied, never kept
        QCOMPARE(wrapper.cardNo(), QStringLiteral("0A1B2C3D"));
        QCOMPARE(wrapper.checkinTime(), QStringLiteral("2026-12-14 09:30:00"));
        QCOMPARE(wrapper.qrcode(), QStringLiteral("https://wx.example.cn/bind?t=1"));

        // Equal values: dataChanged, but none of the field signals.
        wrapper.setData(other);
        QCOMPARE(data.count(), 3);
        QCOMPARE(fields.total(), 3);

        // Changing the given record later does not reach the wrapper's.
        other->setQrcode("changed");
        QCOMPARE(wrapper.qrcode(), QStringLiteral("https://wx.example.cn/bind?t=1"));
    }
    // The wrapper took its record along; the caller's survives it.
    QVERIFY(own.isNull());
    runDeferredDeletes();
    QCOMPARE(other->parent(), &owner);
    QCOMPARE(other->qrcode(), QStringLiteral("changed"));
}

void TestQueueRecords::wxBindFromReply()
{
    std::unique_ptr<GetWxBindQrcode> reply(readReply<GetWxBindQrcode>("baa01/getWxBindQrcode"));
    QCOMPARE(reply->cardNo(), QStringLiteral("0A1B2C3D"));
    QCOMPARE(reply->checkinTime(), QStringLiteral("2026-12-14 09:30:00"));
    QCOMPARE(reply->qrcode(), QStringLiteral("https://wx.example.cn/bind?t=7f3a9c"));
    // After mapping, the record is still the wrapper's child: the reply's values were copied into
    // it and it was not replaced.
    QCOMPARE(reply->data()->parent(), reply.get());

    // Without data the wrapper keeps its blank record, so an empty qrcode() and not a null data()
    // is the sign that nothing came.
    std::unique_ptr<GetWxBindQrcode> none(readText<GetWxBindQrcode>(R"({"code":"0"})"));
    QVERIFY(none->data());
    QVERIFY(none->cardNo().isEmpty() && none->qrcode().isEmpty());
    std::unique_ptr<GetWxBindQrcode> partial(
        readText<GetWxBindQrcode>(R"({"code":"0","data":{"qrcode":"q-1"}})"));
    QCOMPARE(partial->qrcode(), QStringLiteral("q-1"));
    QVERIFY(partial->cardNo().isEmpty() && partial->checkinTime().isEmpty());
}

void TestQueueRecords::wxBindReleasesMappedRecord()
{
    // The record the mapping makes for "data" is copied and then released, not leaked.
    WatchingFactory factory;
    // The factory is declared before the serializer, which is given its address, so it is
    // destroyed after it.
    GetWxBindQrcode wrapper;
    QJsonSerializer serializer;
    serializer.setObjectFactory(&factory);
    serializer.deserialize(fixture("baa01/getWxBindQrcode"), &wrapper);
    // One creation in all: the wrapper's own record does not come from the factory, so the one
    // noted is the record made for "data".
    QCOMPARE(factory.created.size(), 1);
    QVERIFY(factory.created.first() != wrapper.data());
    QCOMPARE(wrapper.qrcode(), QStringLiteral("https://wx.example.cn/bind?t=7f3a9c"));
    QVERIFY(!factory.created.first().isNull());   // deferred: the mapping may still be on it
    // One pass must be enough, since the mapped record is released directly and not through
    // another object.
    runDeferredDeletes();
    QVERIFY(factory.created.first().isNull());
    QCOMPARE(wrapper.cardNo(), QStringLiteral("0A1B2C3D"));
}

// The record from the mapping has to be released and a caller's must not be, so the lack of a
// parent can't be what setData goes by to tell them apart.
void TestQueueRecords::wxBindKeepsCallersParentlessRecord()
{
    // A caller's records without a parent, one on the heap and one on the stack, stay the caller's.
    auto *heap = new WxBindQrcodeData;
    heap->setQrcode("q-heap");
    QPointer<WxBindQrcodeData> heapAlive(heap);
    // A deletion of this one, at once or deferred, would hit an object on the stack, so the setter
    // must leave it wholly alone.
    WxBindQrcodeData stack;
    stack.setCardNo("0A1B2C3D");
    {
        GetWxBindQrcode wrapper;
        wrapper.setData(heap);
        QCOMPARE(wrapper.qrcode(), QStringLiteral("q-heap"));
        wrapper.setData(&stack);
        QCOMPARE(wrapper.cardNo(), QStringLiteral("0A1B2C3D"));
    }
    // A deleteLater posted by mistake would take effect here, which gives the checks below their
    // meaning.
    runDeferredDeletes();
    QVERIFY(!heapAlive.isNull());
    QCOMPARE(heap->qrcode(), QStringLiteral("q-heap"));
    QCOMPARE(stack.cardNo(), QStringLiteral("0A1B2C3D"));
    // Still the test's to delete, since the wrapper took no ownership.
    delete heap;
}

QTEST_MAIN(TestQueueRecords)
#include "tst_queuerecords.moc"
