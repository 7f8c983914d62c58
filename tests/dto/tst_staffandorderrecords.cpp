// The records of the staff, service-clock, order and item replies: their shape against a compact
// table, replies read with every key, ownership and release, deep copies, and the few rules
// beyond the property pattern (refresh, default flags, conversions).
#include "dto/orders/AssessRecords.h"
#include "dto/orders/ItemRecords.h"
#include "dto/orders/OrderRecords.h"
#include "dto/orders/StockSalesRecords.h"
#include "dto/orders/WaitCallRecords.h"
#include "dto/staff/HelpCallLogRecords.h"
#include "dto/staff/ServiceItemRecords.h"
#include "dto/staff/StaffRecords.h"
#include "dto/staff/SysCodeRecords.h"

#include "RecordTestHelpers.h"
#include "ServiceTestKit.h"
#include "SignalCounter.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace recordtest;

namespace {

// One record class: its properties in declaration order, written "name[:type][=start]".
// Types: none QString, d double, i int, l qlonglong, b bool, X* a nested record,
// [X] Array<X*>, [s] Array<QString>. Starts: texts "" unless given, numbers 0, false, null, empty.
struct Shape
{
    // Also names the test row: shape_data() uses its className(), so a class listed twice would
    // give two rows of one name.
    const QMetaObject *meta;
    // The direct superclass. It is compared as a pointer, so a class that gains an intermediate
    // base fails its row even if its properties stay the same.
    const QMetaObject *base;
    // Order matters as well as content, because shape() pairs the n-th word here with the n-th
    // property the class itself declares.
    const char *properties;
};

// The expected side of shape(): one entry for each class checked. A property that is added,
// removed, renamed, retyped or moved in a listed record has to be changed here too.
const QList<Shape> &shapes()
{
    // The two bases that occur: plain records derive straight from QObject, reply wrappers from
    // ApiRes. Only the wrapper's own "data" is listed, since inherited properties lie below
    // propertyOffset().
    const QMetaObject *rec = &QObject::staticMetaObject;
    const QMetaObject *res = &ApiRes::staticMetaObject;
    static const QList<Shape> all{
        // Staff records.
        {&StaffDetailDto::staticMetaObject, rec,
         "staffNo name kindNo kindName sex sexVal workStatus workStatusVal roomNo cardNo pzMode pzModeVal "
         "startTime endTime createTime pushNo pushName bcStart bcEnd bcNo preStatus leftMins:l onKindNo "
         "onKindName needFillRounds:i filledRounds:i isJsType:i isStoped:i"},
        {&StaffDetailInfoDto::staticMetaObject, rec,
         "staffInfo:StaffDetailDto* itemList:[OnServerItemDto] serverItem:[ServerItemDto]"},
        {&StaffWorkInfoDto::staticMetaObject, rec, "id name code serverStatus:i serverStartTime"},
        {&CanAssignStaffDto::staticMetaObject, rec,
         "staffNo status statusVal roomNo sex:i waitMins:l eTime preStatus preStatusVal"},
        {&StaffInfoDto::staticMetaObject, rec, "staffNo staffName"},
        {&GetStaffInfo::staticMetaObject, res, "data:StaffDetailInfoDto*"},
        {&GetStaffWorkInfo::staticMetaObject, res, "data:StaffWorkInfoDto*"},
        {&GetCanAssignStaffList::staticMetaObject, res, "data:[CanAssignStaffDto]"},
        {&GetStaffList::staticMetaObject, res, "data:[StaffInfoDto]"},
        // Service items.
        {&ServerItemDto::staticMetaObject, rec, "itemCode itemName unit price:d timeMins:i timeMinsAdd:i"},
        {&OnServerItemDto::staticMetaObject, rec,
         "orderId itemCode itemName qty:d price:d orderStatus unit pzMode pzModeVal timeMins:i isAdd:i"},
        {&EndServerDto::staticMetaObject, rec, "staffNo roomNo cardNo surplus:i list:[EndServerItemDto]"},
        {&EndServerItemDto::staticMetaObject, rec,
         "itemCode itemName qty:d amount:d sTime eTime pushNo pushName pzMode=0 pzModeVal"},
        {&EndServer::staticMetaObject, res, "data:EndServerDto*"},
        {&JsCanDoItemDto::staticMetaObject, rec, "itemId name typeName times:l price:d"},
        {&JsCanDoItemListDto::staticMetaObject, rec, "itemlist:[JsCanDoItemDto]"},
        {&GetStaffItemList::staticMetaObject, res, "data:JsCanDoItemListDto*"},
        // System codes and the help-call log.
        {&GetSysCode::staticMetaObject, res, "data:[SysCodeDto]"},
        {&SysCodeDto::staticMetaObject, rec, "code name"},
        {&GetHelpCallBashApiLogPageList::staticMetaObject, res, "data:HelpCallBashApiLogDto*"},
        {&HelpCallBashApiLogDto::staticMetaObject, rec, "total:l list:[HelpCallBashDto]"},
        {&HelpCallBashDto::staticMetaObject, rec,
         "hardCardNo hardCardTypeName statusVal callNum:l operatorCode operatorName createTime"},
        // Item catalogue and tastes.
        {&ItemDto::staticMetaObject, rec,
         "code name price:d itemType unit isJsxm=0 isTemp=0 isMethod=0 kind onType isDeskNo=0 "
         "departments:[s] isWeighed=0 img"},
        {&ItemTypeDto::staticMetaObject, rec, "name code"},
        {&TasteTagDto::staticMetaObject, rec, "name mulFlg:i sels:[TasteSelDto] code"},
        {&TasteSelDto::staticMetaObject, rec, "name code"},
        {&GetItemList::staticMetaObject, res, "data:[ItemDto]"},
        {&GetTypeList::staticMetaObject, res, "data:[ItemTypeDto]"},
        {&GetTagList::staticMetaObject, res, "data:[TasteTagDto]"},
        {&ItemListDto::staticMetaObject, rec, "itemList:[ItemDto]"},
        {&ItemTypeListDto::staticMetaObject, rec, "typeList:[ItemTypeDto]"},
        {&TagListDto::staticMetaObject, rec, "tagList:[TasteTagDto]"},
        // Placed orders, saves, reprints.
        {&GetCardOrderInfo::staticMetaObject, res, "data:GetCardOrderDto*"},
        {&GetRoomOrderInfo::staticMetaObject, res, "data:GetRoomOrderDto*"},
        {&BatchUpdateOrder::staticMetaObject, res, "data:BatchUpdateDto*"},
        {&GetRePrintOrderList::staticMetaObject, res, "data:[ReprintDto]"},
        {&GetCardOrderDto::staticMetaObject, rec,
         "cardInfo:HandCardInfoDto* amount:d orderList:[OldOrderItemDto]"},
        {&GetRoomOrderDto::staticMetaObject, rec,
         "amount:d orderList:[OldOrderItemDto] roomInfo:RoomInfoDto*"},
        {&HandCardInfoDto::staticMetaObject, rec, "cardNo kind status remark"},
        {&RoomInfoDto::staticMetaObject, rec, "roomNo status orderId"},
        {&OldOrderItemDto::staticMetaObject, rec,
         "itemCode itemName qty:d price:d orderId departNo departName staffNo staffName createTime amount:d "
         "isFree isBasicItem pkgCode isJsxm=0 pzMode=0 isAdd=0 workMode=0 overworkMode=0 unit"},
        {&BatchUpdateDto::staticMetaObject, rec, "orderArea orderDate workNo roomNo deskNo mode:i"},
        {&ReprintDto::staticMetaObject, rec,
         "itemName staffNo qty:d amount:d itemCode createTime cardNo pzMode=0 isAdd workMode=0 "
         "overworkMode=0 num"},
        {&RoomCardDto::staticMetaObject, rec, "cardno"},
        // Stock and sales.
        {&GetDepartStocks::staticMetaObject, res, "data:[DepartStockDto]"},
        {&DepartStockDto::staticMetaObject, rec, "departNo departName list:[DepartStockItemDto]"},
        {&DepartStockItemDto::staticMetaObject, rec, "code name num:d amount unit"},
        {&GetSumList::staticMetaObject, res, "data:[SellSumDto]"},
        {&SellSumDto::staticMetaObject, rec,
         "departNo departName totalNum:d totalAmount:d list:[SellSumItemDto] parentList:[SellParentDto]"},
        {&SellParentDto::staticMetaObject, rec, "code name list:[SellSumItemDto]"},
        {&SellSumItemDto::staticMetaObject, rec,
         "itemNo itemName num:d price:d unit amount:d createTime statusVal isParent:b cardNo roomNo staffNo "
         "staffName"},
        {&GetDepartment::staticMetaObject, res, "data:[WorkAreaDto]"},
        // Assessments.
        {&GetHardCardAssessOrders::staticMetaObject, res, "data:AssessListDto*"},
        {&AssessListDto::staticMetaObject, rec,
         "assessInfos:[AssessInfoDto] assessOrders:[AssessOrderDto] hardCardInfo:ComplateCallCardDto* "
         "staffUserInfo:ComplateCallStaffDto*"},
        {&AssessInfoDto::staticMetaObject, rec, "id name"},
        {&AssessOrderDto::staticMetaObject, rec, "hardOrderId name num:i"},
        // Wait calls.
        {&GetHardCardCallList::staticMetaObject, res, "data:QueneCallListDto*"},
        {&QueneCallListDto::staticMetaObject, rec, "waitCallInfos:[QueneCallDto] callInfos:[QueneCallDto]"},
        {&QueneCallDto::staticMetaObject, rec,
         "id hardCardId cardNo status:i statusVal callNum:i uptime minuteNum:i index:i"},
        {&GetMqttCallInfoDataByKey::staticMetaObject, res, "data:[CallInfoDataDto]"},
        {&CallInfoDataDto::staticMetaObject, rec, "cardNo hardCardType callNum:i"},
        {&CompleteWaitCall::staticMetaObject, res, "data:ComplateCallDto*"},
        {&ComplateCallDto::staticMetaObject, rec,
         "staffUserInfo:ComplateCallStaffDto* hardCardInfo:ComplateCallCardDto*"},
        {&ComplateCallStaffDto::staticMetaObject, rec, "id code"},
        {&ComplateCallCardDto::staticMetaObject, rec, "cardNo hardCardId"},
    };
    return all;
}

// One word of a shape string, split into the forms that QMetaProperty reports, so that shape() can
// compare them directly.
struct PropertySpec
{
    QByteArray name;
    // Spelled exactly as QMetaProperty::typeName() gives it, for example "Array<ItemDto*>",
    // because the comparison is on the text.
    QByteArray typeName;
    QVariant start;   // invalid: the type's zero (null pointer, empty list)
};

// Turns a shape string into specs, keeping the order of the words. For example "pzMode=0" gives
// the name pzMode, type QString and start "0", while "leftMins:l" gives leftMins, qlonglong and a
// start of 0.
QList<PropertySpec> parseShape(const char *text)
{
    QList<PropertySpec> specs;
    for (const QByteArray &word : QByteArray(text).split(' ')) {
        // Two spaces in a row, as joined string literals may leave, split into an empty word. It
        // is dropped so that the count of specs stays equal to the count of properties.
        if (word.isEmpty())
            continue;
        PropertySpec spec;
        QByteArray rest = word;
        QByteArray start;
        // The start value is cut off before the colon is looked for, so it can end up neither in
        // the name nor in the type.
        const int eq = rest.indexOf('=');
        if (eq >= 0) {
            start = rest.mid(eq + 1);
            rest = rest.left(eq);
        }
        const int colon = rest.indexOf(':');
        const QByteArray type = colon >= 0 ? rest.mid(colon + 1) : QByteArray();
        spec.name = colon >= 0 ? rest.left(colon) : rest;
        // Only this branch uses the text after "="; for the other types a start written there
        // would be ignored.
        if (type.isEmpty()) {
            spec.typeName = "QString";
            // Without "=" this is an empty string, which still makes a valid QVariant. Text
            // properties are therefore compared by value in shape() and do not fall into its
            // pointer and list branches.
            spec.start = QString::fromLatin1(start);
        } else if (type == "d") {
            spec.typeName = "double";
            spec.start = 0.0;
        } else if (type == "i") {
            spec.typeName = "int";
            spec.start = 0;
        } else if (type == "l") {
            spec.typeName = "qlonglong";
            spec.start = qlonglong(0);
        } else if (type == "b") {
            spec.typeName = "bool";
            spec.start = false;
        } else if (type == "[s]") {
            // Has to come before the general "[" case, which would turn "[s]" into "Array<s*>".
            // The start stays invalid, which shape() reads as "expect an empty list".
            spec.typeName = "Array<QString>";
        } else if (type.startsWith('[')) {
            // Drops both brackets and adds the pointer: "[ItemDto]" has 9 characters, mid(1, 7)
            // gives "ItemDto", and the result is "Array<ItemDto*>".
            spec.typeName = "Array<" + type.mid(1, type.size() - 2) + "*>";
        } else {
            // A nested record is written with its star, as in "StaffDetailDto*", so the word
            // already is the type name. The start stays invalid and stands for a null pointer.
            spec.typeName = type;
        }
        specs << spec;
    }
    return specs;
}

// The nested records of a reply tree, first one of each class.
QMap<QByteArray, QObject *> firstOfEachClass(const QList<QObject *> &records)
{
    // Keyed by class name, so a walk over the map goes in name order and not in the order of the
    // reply. deepCopies() relies on that walk being the same for its copies and its expected
    // values.
    QMap<QByteArray, QObject *> found;
    for (QObject *record : records) {
        const QByteArray name = record->metaObject()->className();
        if (!found.contains(name))
            found.insert(name, record);
    }
    return found;
}

using Copier = std::function<QObject *(const QObject *)>;
// Wraps the copy constructor of T behind one signature, so that deepCopies() can copy a record it
// knows only by its class name. The caller owns the result.
template<typename T>
Copier copier()
{
    // The cast is unchecked: the source must really be a T, which holds as long as each key in
    // copiers() names the class beside it. A null source stays null through the cast and reaches
    // the constructor as such.
    return [](const QObject *source) -> QObject * { return new T(static_cast<const T *>(source)); };
}

// Every data record class with its copy constructor.
const QMap<QByteArray, Copier> &copiers()
{
    // The keys must match className() exactly. deepCopies() fails on a record without an entry, so
    // a new class that turns up in a reply fixture needs a line here.
    static const QMap<QByteArray, Copier> all{
        {"StaffDetailDto", copier<StaffDetailDto>()},
        {"StaffDetailInfoDto", copier<StaffDetailInfoDto>()},
        {"StaffWorkInfoDto", copier<StaffWorkInfoDto>()},
        {"CanAssignStaffDto", copier<CanAssignStaffDto>()},
        {"StaffInfoDto", copier<StaffInfoDto>()},
        {"ServerItemDto", copier<ServerItemDto>()},
        {"OnServerItemDto", copier<OnServerItemDto>()},
        {"EndServerDto", copier<EndServerDto>()},
        {"EndServerItemDto", copier<EndServerItemDto>()},
        {"JsCanDoItemDto", copier<JsCanDoItemDto>()},
        {"JsCanDoItemListDto", copier<JsCanDoItemListDto>()},
        {"SysCodeDto", copier<SysCodeDto>()},
        {"HelpCallBashApiLogDto", copier<HelpCallBashApiLogDto>()},
        {"HelpCallBashDto", copier<HelpCallBashDto>()},
        {"ItemDto", copier<ItemDto>()},
        {"ItemTypeDto", copier<ItemTypeDto>()},
        {"TasteTagDto", copier<TasteTagDto>()},
        {"TasteSelDto", copier<TasteSelDto>()},
        {"GetCardOrderDto", copier<GetCardOrderDto>()},
        {"GetRoomOrderDto", copier<GetRoomOrderDto>()},
        {"HandCardInfoDto", copier<HandCardInfoDto>()},
        {"RoomInfoDto", copier<RoomInfoDto>()},
        {"OldOrderItemDto", copier<OldOrderItemDto>()},
        {"BatchUpdateDto", copier<BatchUpdateDto>()},
        {"ReprintDto", copier<ReprintDto>()},
        {"DepartStockDto", copier<DepartStockDto>()},
        {"DepartStockItemDto", copier<DepartStockItemDto>()},
        {"SellSumDto", copier<SellSumDto>()},
        {"SellParentDto", copier<SellParentDto>()},
        {"SellSumItemDto", copier<SellSumItemDto>()},
        {"AssessListDto", copier<AssessListDto>()},
        {"AssessInfoDto", copier<AssessInfoDto>()},
        {"AssessOrderDto", copier<AssessOrderDto>()},
        {"QueneCallListDto", copier<QueneCallListDto>()},
        {"QueneCallDto", copier<QueneCallDto>()},
        {"CallInfoDataDto", copier<CallInfoDataDto>()},
        {"ComplateCallDto", copier<ComplateCallDto>()},
        {"ComplateCallStaffDto", copier<ComplateCallStaffDto>()},
        {"ComplateCallCardDto", copier<ComplateCallCardDto>()},
        {"WorkAreaDto", copier<WorkAreaDto>()},
    };
    return all;
}

// Every reply fixture with the wrapper its call returns.
struct Reply
{
    // Path handed to the fixture helper, and also the name of the test row.
    const char *fixture;
    // The class that readInto() creates for the reply. Two fixtures may share one, as both order
    // saves do with BatchUpdateOrder.
    const QMetaObject *wrapper;
};

// Feeds both replyReadWithEveryKey() and deepCopies(), so one new line here puts a reply through
// the key check and the copy check together.
const QList<Reply> &replies()
{
    static const QList<Reply> all{
        {"bda01/getStaffInfo", &GetStaffInfo::staticMetaObject},
        {"bda01/getStaffWorkInfo", &GetStaffWorkInfo::staticMetaObject},
        {"bda01/getCanAssignStaffList", &GetCanAssignStaffList::staticMetaObject},
        {"bda01/getStaffItemList", &GetStaffItemList::staticMetaObject},
        {"bda01/endServer", &EndServer::staticMetaObject},
        {"bea01/getStaffList", &GetStaffList::staticMetaObject},
        {"bea01/getSysCode", &GetSysCode::staticMetaObject},
        {"bca01/getTypeList", &GetTypeList::staticMetaObject},
        {"bca01/getItemList", &GetItemList::staticMetaObject},
        {"bca01/getTagList", &GetTagList::staticMetaObject},
        {"bca01/getCardOrderInfo", &GetCardOrderInfo::staticMetaObject},
        {"bca01/getHisRoomOrderInfo", &GetRoomOrderInfo::staticMetaObject},
        {"bca01/saveHandCardOrder", &BatchUpdateOrder::staticMetaObject},
        {"bca01/saveHisRoomOrder", &BatchUpdateOrder::staticMetaObject},
        {"bca01/getRePrintOrderList", &GetRePrintOrderList::staticMetaObject},
        {"bca01/getDepartments", &GetDepartment::staticMetaObject},
        {"bca01/getDepartStocks", &GetDepartStocks::staticMetaObject},
        {"bca01/getSellSumList", &GetSumList::staticMetaObject},
        {"bca01/getHardCardAssessOrders", &GetHardCardAssessOrders::staticMetaObject},
        {"bca01/getHardCardCallList", &GetHardCardCallList::staticMetaObject},
        {"bca01/getMqttCallInfoDataByKey", &GetMqttCallInfoDataByKey::staticMetaObject},
        {"bca01/completeWaitCall", &CompleteWaitCall::staticMetaObject},
        {"bca01/getHelpCallBashApiLogPageList", &GetHelpCallBashApiLogPageList::staticMetaObject},
    };
    return all;
}

// Reads a fixture into a T and hands over ownership. The downcast is valid because the object is
// created from the meta-object of T itself.
template<typename T>
std::unique_ptr<T> readOwned(const QString &path)
{
    return std::unique_ptr<T>(static_cast<T *>(readInto(&T::staticMetaObject, recordtest::fixture(path))));
}

// The same as readOwned(), but for JSON built inside a test, which suits odd or missing values
// that need no fixture.
template<typename T>
std::unique_ptr<T> readRecord(const QJsonObject &json)
{
    return std::unique_ptr<T>(static_cast<T *>(readInto(&T::staticMetaObject, json)));
}

}   // namespace

// Lets a QVariant hold a meta-object pointer, which addColumn() and QFETCH need for the class
// columns. It must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(const QMetaObject *)

// Names the signals it receives, in order.
class SignalOrder : public QObject
{
    Q_OBJECT
public:
    // Bare signal names without parentheses, such as "statusChanged", oldest first.
    QStringList names;
public slots:
    // One slot serves every connected signal. sender() and senderSignalIndex() mean something only
    // while a signal is calling the slot, so it must not be called by hand or through a queued
    // connection.
    void record()
    {
        names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
    }
};

// Most tests are driven by tables: a function ending in _data fills the rows, and the function of
// the same name runs once for each of them.
class TestStaffAndOrderRecords : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, so that records only scheduled for deletion
    // are gone before the next row begins.
    void cleanup() { drainDeferredDeletes(); }

    void shape_data();
    void shape();
    void setMealRecordsAreNotMapped();
    void replyReadWithEveryKey_data();
    void replyReadWithEveryKey();
    void releaseOfReplyTrees_data();
    void releaseOfReplyTrees();
    void deepCopies_data();
    void deepCopies();

    void staffInformationReply();
    void staffInformationWithoutStaff();
    void placedOrderLinesGoWithTheirHolder();
    void salesSummaryCopiesSkipNullLines();
    void reprintListSkipsNullElements();
    void setterSignals_data();
    void setterSignals();
    void waitCallRefresh_data();
    void waitCallRefresh();
    void itemValuesAsSent_data();
    void itemValuesAsSent();
    void emptyAndMissingData_data();
    void emptyAndMissingData();
};

void TestStaffAndOrderRecords::shape_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<const QMetaObject *>("base");
    QTest::addColumn<QString>("properties");
    // The row carries the property text as a QString; shape() turns it back into Latin-1 for the
    // parser.
    for (const Shape &s : shapes())
        QTest::newRow(s.meta->className()) << s.meta << s.base << QString::fromLatin1(s.properties);
}

// Checks one class through its meta-object alone: first base, property count and constructor, then
// each property's name, type, flags, signal and start value on a fresh instance.
void TestStaffAndOrderRecords::shape()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(const QMetaObject *, base);
    QFETCH(QString, properties);
    const QList<PropertySpec> specs = parseShape(properties.toLatin1().constData());

    // The base is checked first because the property offset used below depends on it.
    QCOMPARE(meta->superClass(), base);
    // propertyCount() includes inherited properties, so the offset is taken off. A plain record
    // inherits objectName from QObject, which leaves StaffInfoDto with 3 - 1 = 2, its staffNo and
    // staffName.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), specs.size());
    // The default constructor must be invokable, since newInstance() finds constructors only
    // through the meta-object.
    QVERIFY(meta->indexOfConstructor(QByteArray(meta->className()) + "()") >= 0);

    std::unique_ptr<QObject> fresh(meta->newInstance());
    QVERIFY(fresh);
    QVERIFY(!fresh->parent());
    for (int i = 0; i < specs.size(); ++i) {
        const PropertySpec &spec = specs.at(i);
        // Meta-object indexes follow the order of declaration, so swapping two Q_PROPERTY lines
        // fails here even though both names still exist.
        const QMetaProperty p = meta->property(meta->propertyOffset() + i);
        QCOMPARE(QByteArray(p.name()), spec.name);
        QCOMPARE(QByteArray(p.typeName()), spec.typeName);
        // A type that is not registered has a name but no usable id, and its values could not be
        // read or written through a QVariant.
        QVERIFY2(p.userType() != QMetaType::UnknownType, p.name());
        QVERIFY2(p.isWritable() && p.hasNotifySignal() && p.isFinal(), p.name());
        // The signal is named after the property and takes no arguments: staffNo goes with
        // staffNoChanged().
        QCOMPARE(p.notifySignal().methodSignature(), spec.name + "Changed()");
        const QVariant start = p.read(fresh.get());
        // Texts, numbers and flags carry an expected value. The rest is told apart by the
        // property's own type: a pointer must be null, a list must be empty.
        if (spec.start.isValid()) {
            QVERIFY2(start == spec.start, p.name());
        } else if (QMetaType::typeFlags(p.userType()) & QMetaType::PointerToQObject) {
            QVERIFY2(!start.value<QObject *>(), p.name());
        } else {
            // Looks at the list inside the variant without copying it, so start must outlive this
            // pointer. The const_cast is only there because the accessor takes a plain void
            // pointer; the list is just read.
            const IArray *list = orv::valueAccess(p.userType()).array(const_cast<void *>(start.constData()));
            QVERIFY2(list && list->toVariantList().isEmpty(), p.name());
        }
    }
}

// Field-less records that the mapping must not be able to create.
void TestStaffAndOrderRecords::setMealRecordsAreNotMapped()
{
    // Three signs of an unmapped class: no invokable constructor, no property of its own, and so
    // no instance from newInstance().
    for (const QMetaObject *meta : {&TpDetailDto::staticMetaObject, &TpItemInfoDto::staticMetaObject}) {
        QCOMPARE(meta->constructorCount(), 0);
        QCOMPARE(meta->propertyCount(), meta->propertyOffset());
        QVERIFY(!meta->newInstance());
    }
    QObject owner;
    // Ordinary C++ construction with a parent still works, and owner deletes the record when the
    // test returns.
    QCOMPARE((new TpDetailDto(&owner))->parent(), &owner);
}

void TestStaffAndOrderRecords::replyReadWithEveryKey_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<const QMetaObject *>("wrapper");
    for (const Reply &r : replies())
        QTest::newRow(r.fixture) << QString::fromLatin1(r.fixture) << r.wrapper;
}

// Each fixture sets every key of its records: written back, the reply's data must come out as
// it went in, so a misspelt key, a missing property or a wrong type shows as a difference.
void TestStaffAndOrderRecords::replyReadWithEveryKey()
{
    QFETCH(QString, fixture);
    QFETCH(const QMetaObject *, wrapper);
    // Qualified because QFETCH has just declared a local variable named fixture, which hides the
    // helper.
    const QJsonObject reply = recordtest::fixture(fixture);

    std::unique_ptr<QObject> result(readInto(wrapper, reply));
    QVERIFY(result);
    // The expected object holds "data" alone. Anything else the wrapper wrote back, such as an
    // envelope field, would show up as a difference too.
    QCOMPARE(toJson(result.get()), QJsonObject({{"data", reply.value("data")}}));
    // The envelope is the request road's to set, not the mapping's.
    QVERIFY(static_cast<ApiRes *>(result.get())->code().isEmpty());

    const QList<QObject *> nested = nestedOf(result.get());
    // Guards the loop below, which would pass without checking anything if no nested record had
    // been read.
    QVERIFY(!nested.isEmpty());
    // The records have no QObject parent, so Qt's object tree will not free them. Their holders
    // must release them, which releaseOfReplyTrees() checks.
    for (QObject *record : nested)
        QVERIFY(!record->parent());
}

void TestStaffAndOrderRecords::releaseOfReplyTrees_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<const QMetaObject *>("wrapper");
    QTest::addColumn<int>("records");   // below the wrapper
    QTest::addColumn<int>("atOnce");    // gone with the wrapper, before the event loop runs

    // List wrappers delete their whole tree at once; record wrappers only schedule theirs.
    QTest::newRow("tastes: 2 groups, 6 options")
        << "bca01/getTagList" << &GetTagList::staticMetaObject << 8 << 8;
    // When every record goes at once, the last two numbers are equal; when the wrapper only
    // schedules its record, the last is 0.
    QTest::newRow("stock") << "bca01/getDepartStocks" << &GetDepartStocks::staticMetaObject << 6 << 6;
    QTest::newRow("sales") << "bca01/getSellSumList" << &GetSumList::staticMetaObject << 8 << 8;
    QTest::newRow("reprint") << "bca01/getRePrintOrderList" << &GetRePrintOrderList::staticMetaObject << 2
                             << 2;
    // Six is the holder, its staffInfo, two itemList lines and two serverItem entries. None may be
    // gone straight after the delete, as the holder itself is still waiting for the event loop.
    QTest::newRow("staff info") << "bda01/getStaffInfo" << &GetStaffInfo::staticMetaObject << 6 << 0;
    // Five is the order, its cardInfo and three placed lines.
    QTest::newRow("card order") << "bca01/getCardOrderInfo" << &GetCardOrderInfo::staticMetaObject << 5 << 0;
    // Four is the order, its roomInfo and two placed lines.
    QTest::newRow("room order") << "bca01/getHisRoomOrderInfo" << &GetRoomOrderInfo::staticMetaObject << 4
                                << 0;
    // Three is the EndServerDto and the two items in its list.
    QTest::newRow("stop clock") << "bda01/endServer" << &EndServer::staticMetaObject << 3 << 0;
    QTest::newRow("assessment") << "bca01/getHardCardAssessOrders"
                                << &GetHardCardAssessOrders::staticMetaObject << 8 << 0;
    QTest::newRow("call list") << "bca01/getHardCardCallList" << &GetHardCardCallList::staticMetaObject << 3
                               << 0;
    // Three is the ComplateCallDto with its staff and card records, one of each.
    QTest::newRow("completed call") << "bca01/completeWaitCall" << &CompleteWaitCall::staticMetaObject << 3
                                    << 0;
    QTest::newRow("help-call log") << "bca01/getHelpCallBashApiLogPageList"
                                   << &GetHelpCallBashApiLogPageList::staticMetaObject << 3 << 0;
}

// Counts the records that are gone at two moments, straight after the wrapper's delete and after
// the deferred deletes have run. The second count must reach the full number, or part of the tree
// is left behind.
void TestStaffAndOrderRecords::releaseOfReplyTrees()
{
    QFETCH(QString, fixture);
    QFETCH(const QMetaObject *, wrapper);
    QFETCH(int, records);
    QFETCH(int, atOnce);

    // A plain pointer, because the moment of the delete is what the test measures.
    QObject *result = readInto(wrapper, recordtest::fixture(fixture));
    const QList<QObject *> nested = nestedOf(result);
    QCOMPARE(nested.size(), records);
    // The guards must be taken while the records live. After the delete the pointers in nested may
    // dangle, so only watched is used from there on.
    const auto watched = guarded(nested);

    delete result;
    QCOMPARE(watched.size() - alive(watched), atOnce);
    drainDeferredDeletes();
    QCOMPARE(watched.size() - alive(watched), records);
}

void TestStaffAndOrderRecords::deepCopies_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<const QMetaObject *>("wrapper");
    for (const Reply &r : replies())
        QTest::newRow(r.fixture) << QString::fromLatin1(r.fixture) << r.wrapper;
}

// Every record of every reply copies deeply: equal values, its own nested records, alive after
// the source is gone; a null source gives a record with the start values.
void TestStaffAndOrderRecords::deepCopies()
{
    QFETCH(QString, fixture);
    QFETCH(const QMetaObject *, wrapper);

    std::unique_ptr<QObject> result(readInto(wrapper, recordtest::fixture(fixture)));
    const QList<QObject *> nested = nestedOf(result.get());
    // One record of each class is enough, since the copy constructor belongs to the class. A reply
    // with many equal lines is not copied line by line.
    const QMap<QByteArray, QObject *> sources = firstOfEachClass(nested);
    QVERIFY(!sources.isEmpty());

    // A std::vector, because unique_ptr can only be moved and QList needs elements it can copy.
    std::vector<std::unique_ptr<QObject>> copies;
    // Filled in the same loop as copies, so equal indexes belong to the same record.
    QList<QJsonObject> expected;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        QVERIFY2(copiers().contains(it.key()), it.key());
        // value() returns a temporary; binding it to a const reference keeps it alive until the
        // end of this round.
        const Copier &copy = copiers().value(it.key());
        QObject *source = it.value();
        // Listens to the source while it is copied: reading a record for a copy must not make it
        // emit.
        orvtest::AllSignals signalsOfSource(source);
        copies.emplace_back(copy(source));
        QObject *made = copies.back().get();
        QCOMPARE(signalsOfSource.total(), 0);
        QVERIFY(!made->parent());
        orvtest::checkDeepCopy(source, made);
        // Taken while the source still exists, for the comparison after its release below.
        expected << toJson(source);

        // Compared with a fresh instance and not with an empty object, because some start values
        // are not empty, such as the "0" of pzMode in EndServerItemDto.
        std::unique_ptr<QObject> fromNull(copy(nullptr));
        std::unique_ptr<QObject> fresh(source->metaObject()->newInstance());
        QCOMPARE(toJson(fromNull.get()), toJson(fresh.get()));
    }

    // Both steps are needed: many wrappers only schedule their record, so without the drain the
    // sources would still be alive and a copy that shares a nested record would pass unnoticed.
    result.reset();
    drainDeferredDeletes();
    for (int i = 0; i < int(copies.size()); ++i)
        QCOMPARE(toJson(copies.at(i).get()), expected.at(i));
}

void TestStaffAndOrderRecords::staffInformationReply()
{
    auto reply = readOwned<GetStaffInfo>("bda01/getStaffInfo");
    StaffDetailInfoDto *info = reply->data();
    QVERIFY(info && info->staffInfo());
    StaffDetailDto *staff = info->staffInfo();
    QCOMPARE(staff->workStatus(), QStringLiteral("5"));
    // A negative value must survive the reading, so the property may not be clamped or unsigned.
    QCOMPARE(staff->leftMins(), qlonglong(-12));
    QCOMPARE(staff->isJsType(), 1);
    QCOMPARE(info->itemList().size(), 2);
    QCOMPARE(info->itemList().at(1)->orderStatus(), QStringLiteral("2"));
    QCOMPARE(info->serverItem().at(1)->price(), 238.8);

    // The list elements go with their holder at once; the technician one pass later.
    QPointer<StaffDetailDto> technician = staff;
    QPointer<OnServerItemDto> line = info->itemList().first();
    reply->setData(nullptr);   // the test owns the record from here
    // Deletes the holder directly, so what is seen next comes from its own destructor and not from
    // the wrapper's deferred release.
    delete info;
    QVERIFY(line.isNull());
    QVERIFY(!technician.isNull());
    drainDeferredDeletes();
    QVERIFY(technician.isNull());
}

// The reply still has its data record, but with a null staffInfo and no lines. Code that uses the
// reply has to test staffInfo() separately from data().
void TestStaffAndOrderRecords::staffInformationWithoutStaff()
{
    auto reply = readOwned<GetStaffInfo>("bda01/getStaffInfo_noStaffInfo");
    QVERIFY(reply->data());
    QVERIFY(!reply->data()->staffInfo());
    QVERIFY(reply->data()->itemList().isEmpty());
}

// The card and room orders own their placed lines: each lookup used to leave every line behind.
void TestStaffAndOrderRecords::placedOrderLinesGoWithTheirHolder()
{
    auto card = readOwned<GetCardOrderInfo>("bca01/getCardOrderInfo");
    GetCardOrderDto *order = card->data();
    QCOMPARE(order->amount(), 349.5);
    QCOMPARE(order->orderList().size(), 3);
    QCOMPARE(order->cardInfo()->remark(), QStringLiteral("会员八折"));
    // Takes the list, and with it the line pointers, before the order goes. The guards are built
    // from it, so nothing has to be read through order later.
    const Array<OldOrderItemDto *> placed = order->orderList();
    const auto lines = guarded(QList<QObject *>(placed.begin(), placed.end()));
    QPointer<HandCardInfoDto> cardInfo = order->cardInfo();

    card.reset();   // schedules the order record only
    QCOMPARE(lines.size() - alive(lines), 0);
    // Runs the scheduled delete of the order record. Its three lines go in that same destructor,
    // so they need no further pass of their own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(lines.size() - alive(lines), 3);
    // Only after a full drain is the card record expected to be gone; the check right above speaks
    // for the lines alone.
    drainDeferredDeletes();
    QVERIFY(cardInfo.isNull());

    auto room = readOwned<GetRoomOrderInfo>("bca01/getHisRoomOrderInfo");
    QCOMPARE(room->data()->roomInfo()->orderId(), QStringLiteral("RO202612140003"));
    // A separate copy, made before the order is released, to show at the end that it does not lean
    // on the original.
    std::unique_ptr<RoomInfoDto> kept(new RoomInfoDto(room->data()->roomInfo()));
    // Takes the order over before the wrapper lets go of it. In the other order data() would
    // already be null, and without setData(nullptr) both owners would release the same record.
    std::unique_ptr<GetRoomOrderDto> roomOrder(room->data());
    room->setData(nullptr);
    const Array<OldOrderItemDto *> roomPlaced = roomOrder->orderList();
    const auto roomLines = guarded(QList<QObject *>(roomPlaced.begin(), roomPlaced.end()));
    // A direct delete this time, so the two lines must be gone before any event is handled, unlike
    // the card order above, which its wrapper only scheduled.
    roomOrder.reset();
    QCOMPARE(roomLines.size() - alive(roomLines), 2);
    drainDeferredDeletes();
    QCOMPARE(kept->roomNo(), QStringLiteral("V208"));
}

// Nulls are placed at both levels, in the summary's own lists and inside a group, because each
// copy constructor filters its own lists.
void TestStaffAndOrderRecords::salesSummaryCopiesSkipNullLines()
{
    SellSumDto source;
    source.setDepartName(QStringLiteral("水吧"));
    auto *line = new SellSumItemDto;
    line->setNum(-3.5);
    auto *group = new SellParentDto;
    group->setName(QStringLiteral("Tea"));
    group->setList({nullptr, new SellSumItemDto});
    // The nulls stand before and after the real line, so a copy that stops at the first null would
    // lose it. Three entries go in and one comes out.
    source.setList({nullptr, line, nullptr});
    source.setParentList({group, nullptr});

    SellSumDto copy(&source);
    QCOMPARE(copy.departName(), QStringLiteral("水吧"));
    QCOMPARE(copy.list().size(), 1);
    // A new record, not the same pointer: source and copy each release their own lines, so a
    // shared one would be freed twice.
    QVERIFY(copy.list().first() != line);
    QCOMPARE(copy.list().first()->num(), -3.5);
    QCOMPARE(copy.parentList().size(), 1);
    QCOMPARE(copy.parentList().first()->name(), QStringLiteral("Tea"));
    // The group held a null and one line, so its copy keeps one. This shows that the group is
    // copied through its own constructor rules and not just by its name.
    QCOMPARE(copy.parentList().first()->list().size(), 1);

    // The cast picks the constructor that takes a source record, so that the null argument cannot
    // match another pointer parameter.
    DepartStockItemDto fromNull(static_cast<const DepartStockItemDto *>(nullptr));
    QVERIFY(fromNull.name().isEmpty());
    QCOMPARE(fromNull.num(), 0.0);
}

// Release has to step over the null in the middle and still reach the last element. There is no
// drain before the check, because this wrapper deletes its elements at once.
void TestStaffAndOrderRecords::reprintListSkipsNullElements()
{
    auto *result = new GetRePrintOrderList;
    QPointer<ReprintDto> first = new ReprintDto;
    QPointer<ReprintDto> last = new ReprintDto;
    result->setData({first, nullptr, last});
    delete result;
    QVERIFY(first.isNull() && last.isNull());
}

void TestStaffAndOrderRecords::setterSignals_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<QByteArray>("property");
    // An invalid variant means that nothing is written first, so the record keeps its start value.
    QTest::addColumn<QVariant>("held");
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<bool>("emits");

    const QMetaObject *line = &EndServerItemDto::staticMetaObject;
    // The difference is 1e-11 on 100, a relative 1e-13, which the setter must treat as the same
    // price.
    QTest::newRow("price within tolerance") << &ItemDto::staticMetaObject << QByteArray("price")
                                            << QVariant(100.0) << QVariant(100.00000000001) << false;
    // In binary doubles 0.1 + 0.2 gives 0.30000000000000004, which must not count as a change from
    // 0.3.
    QTest::newRow("0.1+0.2 over 0.3") << &DepartStockItemDto::staticMetaObject << QByteArray("num")
                                      << QVariant(0.3) << QVariant(0.1 + 0.2) << false;
    // The tolerance is relative, so it leaves no room around zero: even 1e-13 over 0 is a change
    // and must be signalled.
    QTest::newRow("1e-13 over 0") << &DepartStockItemDto::staticMetaObject << QByteArray("num")
                                  << QVariant(0.0) << QVariant(1e-13) << true;
    QTest::newRow("0 over 0") << line << QByteArray("qty") << QVariant(0.0) << QVariant(0.0) << false;
    // 5 and 5 + 2^32 = 4294967301 share their lower 32 bits. A setter that narrowed the value to
    // int would see no change and drop it.
    QTest::newRow("upper 32 bits") << &StaffDetailDto::staticMetaObject << QByteArray("leftMins")
                                   << QVariant(qlonglong(5)) << QVariant(qlonglong(5) + (qlonglong(1) << 32))
                                   << true;
    QTest::newRow("callNum 0 on a new entry") << &HelpCallBashDto::staticMetaObject << QByteArray("callNum")
                                              << QVariant(qlonglong(0)) << QVariant(qlonglong(0)) << false;
    QTest::newRow("equal text") << &StaffInfoDto::staticMetaObject << QByteArray("staffNo")
                                << QVariant(QStringLiteral("3012")) << QVariant(QStringLiteral("3012"))
                                << false;
    // pzMode starts as "0" in this class, so writing "0" to a fresh record must stay silent.
    QTest::newRow("pzMode start to 0")
        << line << QByteArray("pzMode") << QVariant() << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("mulFlg same") << &TasteTagDto::staticMetaObject << QByteArray("mulFlg") << QVariant(1)
                                 << QVariant(1) << false;
}

void TestStaffAndOrderRecords::setterSignals()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, held);
    QFETCH(QVariant, next);
    QFETCH(bool, emits);

    std::unique_ptr<QObject> record(meta->newInstance());
    const QMetaProperty p = meta->property(meta->indexOfProperty(property));
    // Written before the spy exists, so the signal of this preparation is not counted.
    if (held.isValid())
        QVERIFY(p.write(record.get(), held));
    const QVariant before = p.read(record.get());
    QSignalSpy spy(record.get(), p.notifySignal());
    // write() reports whether the value could be passed to the setter, not whether anything
    // changed, so it must be true in the silent rows as well.
    QVERIFY(p.write(record.get(), next));
    QCOMPARE(spy.count(), emits ? 1 : 0);
    // A silent setter must also leave the value alone, or those bound to the property would keep
    // showing an old one.
    if (!emits)
        QVERIFY(p.read(record.get()) == before);
}

void TestStaffAndOrderRecords::waitCallRefresh_data()
{
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("same values") << QJsonObject() << QStringList();
    QTest::newRow("status and index")
        << QJsonObject{{"status", 7}, {"index", 9}} << QStringList{"statusChanged", "indexChanged"};
    // The expected names follow the declaration order of the properties, id, callNum, uptime, and
    // not the order in which the changes are written here.
    QTest::newRow("text and count") << QJsonObject{{"uptime", "2026-12-14 12:00:00"},
                                                   {"id", "WC9"},
                                                   {"callNum", 4}}
                                    << QStringList{"idChanged", "callNumChanged", "uptimeChanged"};
}

// refresh() must bring every value over but signal only those that differ, so that an entry
// already on display can be updated in place.
void TestStaffAndOrderRecords::waitCallRefresh()
{
    QFETCH(QJsonObject, change);
    QFETCH(QStringList, expected);

    auto reply = readOwned<GetHardCardCallList>("bca01/getHardCardCallList");
    QueneCallDto *entry = reply->data()->callInfos().first();
    // Starts as a full copy, so the keys in change are the only differences between the two
    // records.
    QueneCallDto other(entry);
    // Written by property name; the property system converts a JSON number to the int that the
    // record holds. The keys must therefore be spelled like the properties.
    for (auto it = change.begin(); it != change.end(); ++it)
        other.setProperty(it.key().toLatin1().constData(), it.value().toVariant());

    // Every change signal, in the order it comes.
    SignalOrder order;
    const QMetaObject *meta = entry->metaObject();
    // Connecting by QMetaMethod lets the loop below attach signals it finds at run time to the one
    // slot. The slot is looked up by its normalized signature.
    const QMetaMethod record = order.metaObject()->method(order.metaObject()->indexOfSlot("record()"));
    // Begins at the offset, so objectName from QObject, which is not part of the record, is left
    // out.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        connect(entry, meta->property(i).notifySignal(), &order, record);
    entry->refresh(&other);
    // Taken before the comparison below, so the list holds what refresh() emitted.
    const QStringList emitted = order.names;
    QCOMPARE(emitted, expected);
    QCOMPARE(toJson(entry), toJson(&other));
}

void TestStaffAndOrderRecords::itemValuesAsSent_data()
{
    QTest::addColumn<QJsonValue>("sent");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("read");

    QTest::newRow("flag as number") << QJsonValue(1) << QByteArray("isTemp") << QVariant(QStringLiteral("1"));
    QTest::newRow("flag as true") << QJsonValue(true) << QByteArray("isJsxm")
                                  << QVariant(QStringLiteral("true"));
    // A null that is sent is not the same as a missing key: isMethod starts as "0", but the null
    // replaces it with an empty text.
    QTest::newRow("flag null") << QJsonValue(QJsonValue::Null) << QByteArray("isMethod")
                               << QVariant(QString());
    QTest::newRow("price as text") << QJsonValue("12.5") << QByteArray("price") << QVariant(12.5);
    // Text that is no number reads as 0 and does not make the whole record fail.
    QTest::newRow("price not a number") << QJsonValue("abc") << QByteArray("price") << QVariant(0.0);
    // Each element is turned into text by itself, so the number 101 becomes "101" beside "A2".
    QTest::newRow("departments mixed") << QJsonValue(QJsonArray{101, "A2"}) << QByteArray("departments")
                                       << QVariant(QStringList{"101", "A2"});
}

void TestStaffAndOrderRecords::itemValuesAsSent()
{
    QFETCH(QJsonValue, sent);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, read);

    auto item = readRecord<ItemDto>(QJsonObject{{"code", "YL001"}, {QString::fromLatin1(property), sent}});
    QVariant value = item->property(property.constData());
    // This property is an Array<QString>, which would not compare with the QStringList in the
    // table, so its texts are copied over first.
    if (property == "departments") {
        QStringList texts;
        for (const QString &text : item->departments())
            texts << text;
        value = texts;
    }
    QCOMPARE(value, read);
    // Whatever is not sent keeps its start value.
    if (property != "isDeskNo")
        QCOMPARE(item->isDeskNo(), QStringLiteral("0"));
    QVERIFY(item->kind().isEmpty());
}

void TestStaffAndOrderRecords::emptyAndMissingData_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("tasteGroups");
    // -1 marks the rows without a group; it is not compared, since there is no first group to look
    // at.
    QTest::addColumn<int>("firstGroupMulFlg");

    QTest::newRow("no data") << QJsonObject{{"code", "0"}} << 0 << -1;
    QTest::newRow("data null") << QJsonObject{{"code", "0"}, {"data", QJsonValue::Null}} << 0 << -1;
    QTest::newRow("data empty") << QJsonObject{{"data", QJsonArray()}} << 0 << -1;
    // An element that is not an object still yields a record with its start values: null and 3
    // give two groups, the first with mulFlg 0. The list keeps the length that was sent.
    QTest::newRow("element not an object")
        << QJsonObject{{"data", QJsonArray{QJsonValue::Null, 3}}} << 2 << 0;
    // Text that cannot be read as a number gives 0, while "2" in the next row gives 2.
    QTest::newRow("mulFlg spelled wrong")
        << QJsonObject{{"data", QJsonArray{QJsonObject{{"mulFlg", "x"}}}}} << 1 << 0;
    QTest::newRow("mulFlg as text") << QJsonObject{{"data", QJsonArray{QJsonObject{{"mulFlg", "2"}}}}} << 1
                                    << 2;
}

void TestStaffAndOrderRecords::emptyAndMissingData()
{
    QFETCH(QJsonObject, reply);
    QFETCH(int, tasteGroups);
    QFETCH(int, firstGroupMulFlg);

    auto tags = readRecord<GetTagList>(reply);
    QCOMPARE(tags->data().size(), tasteGroups);
    // The list is asked for its first element only when one is expected, because first() must not
    // be called on an empty list.
    if (tasteGroups) {
        QCOMPARE(tags->data().first()->mulFlg(), firstGroupMulFlg);
        QVERIFY(tags->data().first()->sels().isEmpty());
    }
}

// Supplies main() with an application object, which the deferred deletes in these tests need. The
// .moc include below has to stay after the two Q_OBJECT classes, because it uses their full
// definitions.
QTEST_MAIN(TestStaffAndOrderRecords)
#include "tst_staffandorderrecords.moc"
