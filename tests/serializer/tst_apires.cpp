// The result envelope, result wrappers and the ownership rules of data objects.

#include "WrapperFixtures.h"

#include "serializer/DefaultObjectFactory.h"
#include "serializer/QJsonSerializer.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace fx;

// Checks the envelope's properties and change signals, what the JSON mapping fills, and who
// deletes records, lists and copies. Replies are literal JSON run through QJsonSerializer into
// wrappers or records. The lifetime tests watch objects through QPointer, which turns null on
// deletion, and so tell a release that happens at once from one that waits for the event loop.
// Where deletion is deferred, the QTRY checks run the pending events until it has happened.
class TestApiRes : public QObject
{
    Q_OBJECT
private slots:
    void envelopeShape();
    void parentIsIgnored();
    void codeSignalsOnlyOnChange();
    void replyFillsOnlyData();
    void wrapperRelease();
    void releasedResultSurvivesNestedWait();
    void copiedRecordOwnsItsElements();
};

void TestApiRes::envelopeShape()
{
    const QMetaObject &mo = ApiRes::staticMetaObject;
    QStringList names;
    // Starting at the offset leaves out QObject's own objectName. The names are compared as a
    // list, so their order counts as well.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        QVERIFY(mo.property(i).isFinal());
        QCOMPARE(mo.property(i).userType(), int(QMetaType::QString));
        names << QString::fromLatin1(mo.property(i).name());
    }
    QCOMPARE(names, QStringList({"code", "msg", "authId", "authNo", "authName"}));

    // Created by name without arguments, wrappers included.
    DefaultObjectFactory factory;
    for (const QMetaObject *cls : {&ApiRes::staticMetaObject, &GetSysInitConfig::staticMetaObject,
                                   &GetRoomListDto::staticMetaObject}) {
        QScopedPointer<QObject> created(static_cast<QObject *>(factory.newInstance(cls)));
        QVERIFY2(created, cls->className());
        // Comparing meta-objects asks for the exact class; a plain ApiRes made in place of a
        // wrapper would fail here.
        QCOMPARE(created->metaObject(), cls);
        QVERIFY(created->property("code").toString().isEmpty());
    }
    const QMetaObject &wrapper = GetRoomListDto::staticMetaObject;
    // A wrapper adds data and nothing else, while the envelope's properties stay with the base
    // class.
    QCOMPARE(wrapper.propertyCount() - wrapper.propertyOffset(), 1);
    QCOMPARE(QByteArray(wrapper.property(wrapper.propertyOffset()).name()), QByteArray("data"));
}

// The constructors accept a parent but do not attach to it. Deleting that object therefore leaves
// both results alive, and whoever created them must delete them.
void TestApiRes::parentIsIgnored()
{
    auto *wouldBeParent = new QObject;
    QPointer<ApiRes> plain(new ApiRes(wouldBeParent));
    QPointer<GetRoomListDto> wrapper(new GetRoomListDto(wouldBeParent));
    QCOMPARE(plain->parent(), nullptr);
    QCOMPARE(wrapper->parent(), nullptr);
    delete wouldBeParent;
    QVERIFY(plain);
    QVERIFY(wrapper);
    delete plain;
    delete wrapper;
}

void TestApiRes::codeSignalsOnlyOnChange()
{
    ApiRes res;
    QSignalSpy code(&res, &ApiRes::codeChanged);
    QSignalSpy msg(&res, &ApiRes::msgChanged);
    // A fresh code is empty already, so setting an empty text is no change.
    res.setCode(QString());
    QCOMPARE(code.count(), 0);
    // Empty to "0" signals once, "0" again stays silent, and "1021" brings the count to 2.
    res.setCode("0");
    res.setCode("0");
    QCOMPARE(code.count(), 1);
    res.setCode("1021");
    QCOMPARE(code.count(), 2);
    QCOMPARE(msg.count(), 0);
}

void TestApiRes::replyFillsOnlyData()
{
    const QJsonObject reply = QJsonDocument::fromJson(R"({"code":"0","msg":"ok","authId":"x",
        "data":{"storeName":"North Spa","modAuth":[{"funcVal":"ROOMINFO_CTRL","authName":"Rooms"}]}})")
                                  .object();
    GetSysInitConfig res;
    QSignalSpy data(&res, &GetSysInitConfig::dataChanged);
    QJsonSerializer().deserialize(reply, &res);

    // Filling the nested fields and the modAuth list raises no further signal on the wrapper.
    QCOMPARE(data.count(), 1);
    SysInitRecord *init = res.data();
    QVERIFY(init);
    // Without a parent nothing in the object tree frees the record; the wrapper has to release it.
    QCOMPARE(init->parent(), nullptr);
    QCOMPARE(init->storeName(), QStringLiteral("North Spa"));
    QCOMPARE(init->modAuth().size(), 1);
    QCOMPARE(init->modAuth().first()->funcVal(), QStringLiteral("ROOMINFO_CTRL"));
    QCOMPARE(init->modAuth().first()->authName(), QStringLiteral("Rooms"));
    // Envelope fields are inherited: the request road fills them, not the mapping.
    QVERIFY(res.code().isEmpty());
    // The reply did carry "ok" and "x" for these two.
    QVERIFY(res.msg().isEmpty());
    QVERIFY(res.authId().isEmpty());

    // In the list form each array element becomes one record, in the order of the reply.
    GetRoomListDto list;
    QJsonSerializer().deserialize(QJsonDocument::fromJson(R"({"data":[{"roomNo":"A1"},{"roomNo":"A2"}]})").object(),
                                  &list);
    QCOMPARE(list.data().size(), 2);
    QCOMPARE(list.data().last()->roomNo(), QStringLiteral("A2"));
}

void TestApiRes::wrapperRelease()
{
    // Null data: nothing but the texts to release.
    delete new GetSysInitConfig;
    delete new GetRoomListDto;

    // A record list goes at once with the wrapper.
    auto *list = new GetRoomListDto;
    auto *room = new RoomDto;
    room->setCardList({new HandCardDto});
    QPointer<RoomDto> roomGuard(room);
    QPointer<HandCardDto> cardGuard(room->cardList().first());
    // The null entry checks that releasing the list copes with empty slots.
    list->setData({room, nullptr});
    delete list;
    // No event loop has run since the delete, so wrapper, room and card went in one direct chain.
    QVERIFY(!roomGuard);
    QVERIFY(!cardGuard);

    // A single record outlives the wrapper until the event loop runs.
    auto *single = new GetSysInitConfig;
    single->setData(new SysInitRecord);
    QPointer<SysInitRecord> record(single->data());
    delete single;
    // The release was only requested: the pointer is still good here and turns null once
    // QTRY_VERIFY lets events run.
    QVERIFY(record);
    QTRY_VERIFY(!record);
}

// A service caller releases its result at once and reads on; a later call's nested wait (a local
// event loop) must not delete it. Deferred deletion runs only back at the level where it was
// requested, so everything here happens inside an outer loop, as in the running program.
void TestApiRes::releasedResultSurvivesNestedWait()
{
    QPointer<GetSysInitConfig> result;
    QPointer<SysInitRecord> record;
    // The outcome is carried out of the lambda in a flag, because a failing QVERIFY inside would
    // leave only the lambda and the outer loop would never quit.
    bool readAfterWait = false;

    QEventLoop outer;
    // The zero timer fires only once outer.exec() runs, which puts the deleteLater() below at the
    // outer loop's level.
    QTimer::singleShot(0, &outer, [&] {
        auto *res = new GetSysInitConfig;
        QJsonSerializer().deserialize(
            QJsonDocument::fromJson(R"({"data":{"storeName":"S","modAuth":[{"funcVal":"F"}]}})").object(), res);
        result = res;
        record = res->data();
        res->deleteLater();

        QEventLoop nested;   // the wait of a later server call
        QTimer::singleShot(10, &nested, &QEventLoop::quit);
        // This loop runs one level deeper than the deletion request, so Qt holds the request back
        // until control returns to the outer loop.
        nested.exec();

        // The guards come first: had the nested wait deleted the result, the check would stop
        // there instead of reading through a dangling res.
        readAfterWait = result && record && res->data()->storeName() == QLatin1String("S")
                        && res->data()->modAuth().first()->funcVal() == QLatin1String("F");
        outer.quit();
    });
    outer.exec();

    QVERIFY(readAfterWait);
    QTRY_VERIFY(!result);
    QTRY_VERIFY(!record);   // the record follows by its own deferred deletion
}

void TestApiRes::copiedRecordOwnsItsElements()
{
    auto *source = new RoomDto;
    QJsonSerializer().deserialize(QJsonDocument::fromJson(R"({"roomNo":"B7","amount":88.5,"permissions":["p1"],
        "cardList":[{"handCardNo":"H1","amount":1.5},{"handCardNo":"H2"}],"staffList":[{"staffNo":"S1"}],
        "staff":{"staffNo":"single"}})").object(), source);

    // The list of texts is copied by value, and each record in a list is copied into a new object
    // that belongs to the copy.
    RoomDto copy(source);
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(copy.roomNo(), QStringLiteral("B7"));
    QCOMPARE(copy.amount(), 88.5);
    QCOMPARE(copy.permissions(), QList<QString>{"p1"});
    QCOMPARE(copy.staff(), nullptr);   // single records are not copied
    QCOMPARE(copy.cardList().size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Different objects with equal contents. The second card has no amount in the JSON, so for
        // it the default is compared.
        QVERIFY(copy.cardList().at(i) != source->cardList().at(i));
        QCOMPARE(copy.cardList().at(i)->handCardNo(), source->cardList().at(i)->handCardNo());
        QCOMPARE(copy.cardList().at(i)->amount(), source->cardList().at(i)->amount());
    }
    QVERIFY(copy.staffList().first() != source->staffList().first());

    // Deletes the source and then flushes deferred deletions too, so a record that the copy merely
    // shared would be gone before the reads below.
    delete source;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(copy.cardList().first()->handCardNo(), QStringLiteral("H1"));
    QCOMPARE(copy.staffList().first()->staffNo(), QStringLiteral("S1"));
    QCOMPARE(copy.permissions(), QList<QString>{"p1"});
}

QTEST_GUILESS_MAIN(TestApiRes)
#include "tst_apires.moc"
