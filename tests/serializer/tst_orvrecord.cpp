// Records declared with ORV_RECORD: the generated copy is deep for every property type, a copy
// of nothing is a default record, a derived record copies its base's properties, and a record
// owns exactly its nested records and list elements.
#include "serializer/OrvRecord.h"
#include "serializer/QJsonSerializer.h"

#include "ServiceTestKit.h"
#include "SignalCounter.h"
#include "TestRecords.h"

#include <QJsonDocument>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace fx;

// Builds source records, copies them through the record constructors, orv::copyRecords or
// orv::copyRecord, and compares values as well as pointer identity. Each slot builds its own
// records, so the slots share no state and can run in any order. Deletion is observed through
// QPointer: list elements must vanish at once, nested records only when their deferred delete is
// delivered. No event loop runs inside the slots, so they deliver those deletes themselves with
// sendPostedEvents. AllSignals counts emissions to show that copying is silent.
class TestOrvRecord : public QObject
{
    Q_OBJECT

private slots:
    void copyIsDeepForEveryType();
    void copyOfNothingHasDefaults();
    void derivedRecordCopiesBaseProperties();
    void copyRecordsSkipsNulls();
    void refreshInPlaceReleasesWhatItReplaces();
    void ownershipOnDestruction();
    void mappedRecordCopies();
};

void TestOrvRecord::copyIsDeepForEveryType()
{
    QObject owner;
    auto *source = new WorkerDto(&owner);
    orvtest::fillRecord(source);
    // A source still at its defaults would let the deep comparison pass without testing anything,
    // so the fill is checked first, down to the list inside the nested item.
    QVERIFY(source->amount() != 0.0 && source->since() != 0 && source->item());
    QCOMPARE(source->skills().size(), 2);
    QCOMPARE(source->item()->skills().size(), 2);

    // Attached after the fill, so that only signals raised during the copy are counted.
    orvtest::AllSignals emitted(source);
    // A WorkerDto pointer selects the copying constructor, not the one that takes a QObject parent
    // as used for source. The parent check below tells the two apart.
    std::unique_ptr<WorkerDto> copy(new WorkerDto(source));
    QCOMPARE(emitted.total(), 0);
    QVERIFY(!copy->parent());
    orvtest::checkDeepCopy(source, copy.get());
}

void TestOrvRecord::copyOfNothingHasDefaults()
{
    // The typed null selects the copying constructor; a bare nullptr could just as well mean the
    // QObject parent.
    const WorkerDto *nothing = nullptr;
    WorkerDto copy(nothing);
    // The default for hours is 1, so a record that was merely zeroed would fail here.
    QCOMPARE(copy.hours(), 1);
    QCOMPARE(copy.staffNo(), QString());
    QVERIFY(!copy.item());
    QVERIFY(copy.skills().isEmpty());
}

void TestOrvRecord::derivedRecordCopiesBaseProperties()
{
    SeniorWorkerDto source;
    orvtest::fillRecord(&source);
    QVERIFY(source.best() && !source.staffNo().isEmpty());
    std::unique_ptr<SeniorWorkerDto> copy(new SeniorWorkerDto(&source));
    orvtest::checkDeepCopy(&source, copy.get());

    // Records of a derived class inside a base-class list keep their class when copied.
    auto *senior = new SeniorWorkerDto;
    senior->setTitle(QStringLiteral("主管"));
    // The element type is WorkerDto, so copying by that static type would turn entry 0 into a
    // plain WorkerDto and the cast below would give null.
    const Array<WorkerDto *> list{senior, new WorkerDto};
    Array<WorkerDto *> copies = orv::copyRecords(list);
    QCOMPARE(copies.size(), 2);
    auto *copied = qobject_cast<SeniorWorkerDto *>(copies.at(0));
    QVERIFY(copied && copied != senior);
    QCOMPARE(copied->title(), QStringLiteral("主管"));
    // Copies and originals are separate objects, so both lists have to be released.
    orv::deleteElements(copies);
    Array<WorkerDto *> originals = list;
    orv::deleteElements(originals);
}

void TestOrvRecord::copyRecordsSkipsNulls()
{
    auto *a = new SkillDto;
    a->setCode(QStringLiteral("A"));
    auto *b = new SkillDto;
    b->setCode(QStringLiteral("B"));
    // Four entries, two of them null, must give two copies in source order: A moves from index 1
    // to 0, B from index 3 to 1.
    Array<SkillDto *> source{nullptr, a, nullptr, b};
    Array<SkillDto *> copies = orv::copyRecords(source);
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies.at(0)->code(), QStringLiteral("A"));
    QCOMPARE(copies.at(1)->code(), QStringLiteral("B"));
    QVERIFY(copies.at(0) != a && copies.at(1) != b);
    orv::deleteElements(copies);

    // The same inside a record's copy.
    WorkerDto holder;
    holder.setSkills(source);
    WorkerDto copy(&holder);
    QCOMPARE(copy.skills().size(), 2);
    delete a;
    delete b;
    // A destroyed record deletes its list elements, so the list is emptied here; otherwise holder
    // would delete a and b a second time.
    holder.setSkills({});
}

void TestOrvRecord::refreshInPlaceReleasesWhatItReplaces()
{
    WorkerDto current;
    current.setItem(new ItemDto);
    current.setSkills({new SkillDto});
    QPointer<ItemDto> oldItem = current.item();
    QPointer<SkillDto> oldSkill = current.skills().first();

    // A source that holds the target's own element: copied before anything is released.
    WorkerDto source;
    source.setStaffNo(QStringLiteral("0002"));
    source.setSkills({current.skills().first()});
    orvtest::AllSignals emitted(&current);
    orv::copyRecord(&current, &source);
    QCOMPARE(emitted.total(), 0);
    source.setSkills({});   // it shared the element that is gone now
    QVERIFY(oldSkill.isNull());
    QCOMPARE(current.skills().size(), 1);
    QVERIFY(current.skills().first() != oldSkill.data());
    QCOMPARE(current.staffNo(), QStringLiteral("0002"));
    // source has no item, and that null replaces the one held: the copy overwrites everything and
    // does not merge.
    QVERIFY(!current.item());
    QVERIFY(!oldItem.isNull());   // nested records go later
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldItem.isNull());

    // From itself, or from nothing: no change.
    SkillDto *kept = current.skills().first();
    // If copying a record onto itself went through the normal replacement, the list would hold a
    // fresh copy and its pointer would differ from kept.
    orv::copyRecord(&current, &current);
    orv::copyRecord(&current, nullptr);
    QCOMPARE(current.skills().first(), kept);
}

void TestOrvRecord::ownershipOnDestruction()
{
    auto *senior = new SeniorWorkerDto;
    senior->setItem(new ItemDto);
    senior->item()->setSkills({new SkillDto});
    // The null between the two elements checks that destruction copes with gaps in a list.
    senior->setSkills({new SkillDto, nullptr, new SkillDto});
    senior->setBest(new SkillDto);
    QPointer<ItemDto> item = senior->item();
    QPointer<SkillDto> itemSkill = senior->item()->skills().first();
    QPointer<SkillDto> first = senior->skills().first();
    QPointer<SkillDto> last = senior->skills().last();
    QPointer<SkillDto> best = senior->best();

    delete senior;
    // List elements at once, nested records when the event loop runs (readable until then).
    QVERIFY(first.isNull() && last.isNull());
    QVERIFY(!item.isNull() && !best.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(item.isNull() && best.isNull());
    // The skill inside the item goes together with the item, so ownership reaches two levels down.
    QVERIFY(itemSkill.isNull());
}

void TestOrvRecord::mappedRecordCopies()
{
    const QJsonObject json = QJsonDocument::fromJson(R"({"staffNo":"0001","amount":12.5,"hours":3,
        "item":{"name":"足疗","skills":[{"code":"S1","price":0.1}]},
        "skills":[{"code":"S2","price":99.99}],"codes":["9902","09902"]})").object();
    WorkerDto mapped;
    QJsonSerializer().deserialize(json, &mapped);
    QCOMPARE(mapped.item()->skills().first()->price(), 0.1);
    WorkerDto copy(&mapped);
    orvtest::checkDeepCopy(&mapped, &copy);
    QCOMPARE(copy.hours(), 3);
    // As numbers the two codes would be equal; as text the leading zero must survive. The outer
    // parentheses keep the comma of the braced list from splitting the macro's arguments.
    QCOMPARE(copy.codes(), (Array<QString>{QStringLiteral("9902"), QStringLiteral("09902")}));
}

QTEST_GUILESS_MAIN(TestOrvRecord)
#include "tst_orvrecord.moc"
