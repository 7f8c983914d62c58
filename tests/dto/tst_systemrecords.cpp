/*
 * Checks how the records behind the system requests are filled from JSON replies, copied and
 * released. Most tests read a stored reply through readReply, compare the mapped fields, then
 * destroy the reply and run the deferred deletes, since wrappers and records hand nested records
 * to the event loop instead of deleting them on the spot. Lists of records behave differently:
 * their elements go together with the record that holds them. Copies must share nothing with their
 * source, so several tests destroy or change the source first and read the copy afterwards.
 */
#include "dto/system/ConfigRecords.h"
#include "dto/system/GetClientVersion.h"
#include "dto/system/GetSysInitConfig.h"
#include "dto/system/LoginMod.h"
#include "dto/system/VerifyStaff.h"
#include "serializer/QJsonSerializer.h"

#include "RecordTestHelpers.h"
#include "ServiceTestKit.h"
#include "SignalCounter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace recordtest;

namespace {

// Gives every text, number and switch property of a record a distinct non-default value.
void fillScalars(QObject *record)
{
    // Starting at propertyOffset() leaves out inherited properties such as objectName, so only
    // what the record class itself declares is written. The index is absolute: a text property at
    // index 3 becomes "v3" and a number at index 3 becomes 43, which lets a copy constructor that
    // mixes up two fields of one kind be noticed.
    const QMetaObject *meta = record->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        switch (property.userType()) {
        case QMetaType::QString:
            property.write(record, QStringLiteral("v%1").arg(i));
            break;
        case QMetaType::Int:
            property.write(record, 40 + i);
            break;
        case QMetaType::Bool:
            property.write(record, true);
            break;
        // Nested records and lists are left as they are; the copy test covers them with fillRecord
        // and checkDeepCopy.
        default:
            break;
        }
    }
}

}   // namespace

// The test runner finds the private slots through the meta-object. A slot whose name ends in _data
// is not a test but supplies the rows for the slot of the same name without that ending.
class TestSystemRecords : public QObject
{
    Q_OBJECT

private slots:
    void initialConfigurationFromReply();
    void partialConfigurationKeepsStartValues();
    void initialConfigurationOwnership();
    void copyConstructorsCopyEveryField_data();
    void copyConstructorsCopyEveryField();
    void terminalParametersCopyOwnDepartments();
    void versionReply();
    void loginReply();
    void loginReplyWithoutDepartments();
    void operatorUpdateTakesOwnCopies();
    void operatorUpdateFromItselfOrAgain();
    void operatorCopyReleasesEachDepartmentOnce();
    void staffVerificationReply();
    void wrapperReleasesItsRecordLater();
};

void TestSystemRecords::initialConfigurationFromReply()
{
    std::unique_ptr<GetSysInitConfig> reply(
        readReply<GetSysInitConfig>(QStringLiteral("baa00/getSysInitConfig")));
    // The envelope belongs to the request road, not to the mapping.
    QVERIFY(reply->code().isEmpty());
    QVERIFY(reply->msg().isEmpty());

    SysInitDto *init = reply->data();
    QVERIFY(init);
    // The record has no QObject parent, so its release depends on the wrapper's destructor and not
    // on child cleanup.
    QVERIFY(init->parent() == nullptr);
    QCOMPARE(init->storeName(), QStringLiteral("兰汀汤泉"));
    QCOMPARE(init->terminalName(), QStringLiteral("前台1号机"));

    QVERIFY(init->sysConfig());
    QCOMPARE(init->sysConfig()->jspzMode(), 2);
    QCOMPARE(init->sysConfig()->startTime(), QStringLiteral("06:00:00"));
    QCOMPARE(init->sysConfig()->lockType(), QStringLiteral("3"));

    // Only the list is copied here; the elements still belong to init and must not be used once
    // the reply has been released.
    const Array<ModAuthDto *> modules = init->modAuth();
    QCOMPARE(modules.size(), 4);
    QCOMPARE(modules.at(0)->funcVal(), QStringLiteral("ROOMINFO_CTRL"));
    QCOMPARE(modules.at(3)->authName(), QStringLiteral("V5叫钟"));

    QtParamsDto *params = init->qtParams();
    QVERIFY(params);
    QCOMPARE(params->is_zz_not_leave(), 1);
    QCOMPARE(params->is_print_zz_bill(), 0);
    QCOMPARE(params->is_print_js_bill(), 1);
    QCOMPARE(params->is_func_xfll(), 1);
    QCOMPARE(params->bill_pages_xfd(), 2);
    QCOMPARE(params->is_show_room_amount(), 1);
    QCOMPARE(params->terminalName(), QStringLiteral("前台1号机"));
    QCOMPARE(params->pos_num(), QStringLiteral("A01"));
    QCOMPARE(params->is_sort_v4_no_prior(), 1);
    QCOMPARE(params->is_input_close_after_save(), 1);
    QCOMPARE(params->is_input_bill_show_remark(), 1);
    QCOMPARE(params->local_departments().size(), 2);
    QCOMPARE(params->local_departments().at(1)->code(), QStringLiteral("02"));
    QCOMPARE(params->local_departments().at(1)->name(), QStringLiteral("足疗部"));

    QVERIFY(init->jspzConfig());
    QCOMPARE(init->jspzConfig()->is_pz_need_input_pzr(), 1);
    QVERIFY(init->config1());
    QCOMPARE(init->config1()->bf_open_hours(), 0);   // stored as sent; screens preset 1 themselves
    QCOMPARE(init->config1()->is_open_free_box_when_open_room(), 1);
    QCOMPARE(init->config1()->is_new_his_mode(), 1);
    // Destroying the wrapper only schedules the record for deletion, so the event loop has to run
    // afterwards or the record would outlive the test.
    reply.reset();
    runDeferredDeletes();
}

void TestSystemRecords::partialConfigurationKeepsStartValues()
{
    std::unique_ptr<GetSysInitConfig> reply(
        readReply<GetSysInitConfig>(QStringLiteral("baa00/getSysInitConfig_partial")));
    SysInitDto *init = reply->data();
    QVERIFY(init);
    QVERIFY(init->sysConfig());
    // The configuration record exists here, and its number reads 0, whereas the records checked
    // below stay null and the module list is empty. Callers therefore have to test those pointers
    // before use.
    QCOMPARE(init->sysConfig()->jspzMode(), 0);
    QVERIFY(init->modAuth().isEmpty());
    QVERIFY(!init->qtParams());
    QVERIFY(!init->jspzConfig());
    QVERIFY(!init->config1());
    QVERIFY(init->terminalName().isEmpty());

    // What the controller substitutes for a missing record.
    SysConfig1Dto substitute;
    // A default-built record starts at 1, while the full reply above yields 0. A sent 0 is thus
    // kept, and the 1 appears only when the whole record is absent and a fresh one stands in.
    QCOMPARE(substitute.bf_open_hours(), 1);
    QCOMPARE(substitute.is_open_free_box_when_open_room(), 0);
    QCOMPARE(QtParamsDto().pos_num(), QString());
    reply.reset();
    runDeferredDeletes();
}

void TestSystemRecords::initialConfigurationOwnership()
{
    // Deserializing straight into a bare record, without the reply wrapper, lets the test delete
    // the record itself and watch what its own destructor does.
    auto *init = new SysInitDto;
    QJsonSerializer().deserialize(
        fixture(QStringLiteral("baa00/getSysInitConfig")).value(QStringLiteral("data")).toObject(), init);
    QCOMPARE(init->modAuth().size(), 4);
    // A QPointer turns null when its object is destroyed, so these show the moment of each release
    // without touching freed memory.
    QPointer<SysConfigDto> sysConfig = init->sysConfig();
    QPointer<QtParamsDto> params = init->qtParams();
    QPointer<JspzConfigDto> jspz = init->jspzConfig();
    QPointer<SysConfig1Dto> config1 = init->config1();
    QPointer<WorkAreaDto> department = params->local_departments().first();
    QList<QPointer<ModAuthDto>> modules;
    for (ModAuthDto *module : init->modAuth()) {
        // Without a parent, a module entry can only disappear because the record's destructor
        // deletes it.
        QVERIFY(module->parent() == nullptr);
        modules.append(module);
    }

    delete init;
    // The module entries go at once; the nested records only when the event loop runs.
    for (const auto &module : modules)
        QVERIFY(module.isNull());
    QVERIFY(!sysConfig.isNull() && !params.isNull() && !jspz.isNull() && !config1.isNull());
    // The department belongs to the terminal parameters, which are still waiting for deletion, so
    // it survives exactly as long as they do.
    QVERIFY(!department.isNull());
    runDeferredDeletes();
    QVERIFY(sysConfig.isNull() && params.isNull() && jspz.isNull() && config1.isNull());
    QVERIFY(department.isNull());
}

namespace {
// Hides the concrete record type behind two functions, so that one test body can build and copy
// any of the listed types through QObject pointers.
struct RecordKind
{
    std::function<QObject *(QObject *parent)> make;
    std::function<QObject *(QObject *source)> copy;
};

template<typename T>
RecordKind kind()
{
    // The cast selects the constructor. A plain QObject pointer would match the parent constructor
    // and give an empty child of the source instead of a copy. It is unchecked, so copy must only
    // receive an object of the same T, as produced by make.
    return {[](QObject *parent) { return new T(parent); },
            [](QObject *source) { return new T(static_cast<T *>(source)); }};
}

// Built on the first call and shared by the row supplier and the test. A key must equal the class
// name exactly, because the test compares it with the meta-object's name. A new record type with a
// copy constructor is covered by adding one entry.
const QMap<QString, RecordKind> &copyableRecords()
{
    static const QMap<QString, RecordKind> kinds{
        {QStringLiteral("SysConfigDto"), kind<SysConfigDto>()},
        {QStringLiteral("SysConfig1Dto"), kind<SysConfig1Dto>()},
        {QStringLiteral("QtParamsDto"), kind<QtParamsDto>()},
        {QStringLiteral("JspzConfigDto"), kind<JspzConfigDto>()},
        {QStringLiteral("ModAuthDto"), kind<ModAuthDto>()},
        {QStringLiteral("VersionDto"), kind<VersionDto>()},
        {QStringLiteral("UserDto"), kind<UserDto>()},
        {QStringLiteral("WorkAreaDto"), kind<WorkAreaDto>()},
        {QStringLiteral("CardConfigDto"), kind<CardConfigDto>()},
        {QStringLiteral("PlanConfigDto"), kind<PlanConfigDto>()},
        {QStringLiteral("TerminalDto"), kind<TerminalDto>()},
        {QStringLiteral("AuthInfoDto"), kind<AuthInfoDto>()},
        {QStringLiteral("VerifyStaffDto"), kind<VerifyStaffDto>()},
        {QStringLiteral("LoginDto"), kind<LoginDto>()},
        {QStringLiteral("SysInitDto"), kind<SysInitDto>()},
    };
    return kinds;
}
} // namespace

void TestSystemRecords::copyConstructorsCopyEveryField_data()
{
    // The column name must match the variable named in QFETCH, otherwise the lookup fails at run
    // time.
    QTest::addColumn<QString>("record");
    for (const QString &name : copyableRecords().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSystemRecords::copyConstructorsCopyEveryField()
{
    QFETCH(QString, record);
    // value() returns a temporary, and binding it to a const reference keeps it alive until the
    // end of the function.
    const RecordKind &kind = copyableRecords().value(record);

    QObject owner;
    // The source deliberately gets a parent, so that the check for a null parent on the copy
    // proves the parent was not taken over.
    QObject *source = kind.make(&owner);
    fillScalars(source);
    std::unique_ptr<QObject> copied(kind.copy(source));
    QVERIFY(copied->parent() == nullptr);   // whatever parent the source has

    const QMetaObject *meta = copied->metaObject();
    QCOMPARE(meta->className(), record.toLatin1().constData());
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const int type = property.userType();
        // Only plain values may be compared directly. Nested records and lists hold pointers,
        // which have to differ between source and copy.
        if (type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::Bool)
            QVERIFY2(property.read(copied.get()) == property.read(source), property.name());
    }

    // Every property of every type, nested records and list elements included, as own objects.
    QObject *full = kind.make(&owner);
    orvtest::fillRecord(full);
    std::unique_ptr<QObject> fullCopy(kind.copy(full));
    orvtest::checkDeepCopy(full, fullCopy.get());
    // The filled source owns what fillRecord gave it; its copy is checked, now let both go.
    delete full;
    fullCopy.reset();
    // Two runs are needed for nesting: a record destroyed in the first run can schedule its own
    // nested records, and these go in the second.
    runDeferredDeletes();
    runDeferredDeletes();
}

void TestSystemRecords::terminalParametersCopyOwnDepartments()
{
    std::unique_ptr<GetSysInitConfig> reply(
        readReply<GetSysInitConfig>(QStringLiteral("baa00/getSysInitConfig")));
    QtParamsDto *source = reply->data()->qtParams();
    std::unique_ptr<QtParamsDto> copy(new QtParamsDto(source));
    // A failed check leaves the function, so the loop below never reads past a list shorter than
    // two.
    QCOMPARE(copy->local_departments().size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(copy->local_departments().at(i) != source->local_departments().at(i));
        QVERIFY(copy->local_departments().at(i)->parent() == nullptr);
    }

    // The controller copies, then the reply goes.
    reply.reset();
    // The record goes in the first run and the terminal parameters it schedules in the second, so
    // the source departments are gone before the copy is read.
    runDeferredDeletes();
    runDeferredDeletes();
    QCOMPARE(copy->local_departments().at(0)->code(), QStringLiteral("01"));
    QCOMPARE(copy->local_departments().at(1)->name(), QStringLiteral("足疗部"));
    QCOMPARE(copy->pos_num(), QStringLiteral("A01"));
    QCOMPARE(copy->bill_pages_xfd(), 2);
}

void TestSystemRecords::versionReply()
{
    std::unique_ptr<GetClientVersion> reply(
        readReply<GetClientVersion>(QStringLiteral("baa00/getClientVersion")));
    QVERIFY(reply->data());
    QCOMPARE(reply->data()->version(), QStringLiteral("0.2.10"));
    // The text must hold a real line break, meaning the JSON escape was decoded and not kept as
    // two characters.
    QVERIFY(reply->data()->ext().contains(QLatin1Char('\n')));
    QCOMPARE(reply->data()->url(), QString());
    std::unique_ptr<VersionDto> kept(new VersionDto(reply->data()));
    reply.reset();
    runDeferredDeletes();
    QCOMPARE(kept->version(), QStringLiteral("0.2.10"));
}

void TestSystemRecords::loginReply()
{
    std::unique_ptr<LoginMod> reply(readReply<LoginMod>(QStringLiteral("baa00/login")));
    LoginDto *login = reply->data();
    QVERIFY(login);
    QCOMPARE(login->secret(), QStringLiteral("7dc84aad8bb42205a521cd482d18f0fb"));
    QCOMPARE(login->token(), QStringLiteral("tk-5f0e2b7c-0001"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The single-element list in the next test needs none.
    QCOMPARE(login->permissions(),
             (Array<QString>{QStringLiteral("9902"), QStringLiteral("9903")}));
    UserDto *user = login->userInfo();
    QVERIFY(user);
    QCOMPARE(user->staffNo(), QStringLiteral("0001"));
    QCOMPARE(user->staffName(), QStringLiteral("张三"));
    // The value stays one string; the mapping does not split it at the comma.
    QCOMPARE(user->kind(), QStringLiteral("A,B"));
    QCOMPARE(user->departments().size(), 2);
    QCOMPARE(user->departments().at(1)->name(), QStringLiteral("浴区"));

    QPointer<UserDto> released = user;
    reply.reset();
    runDeferredDeletes();
    runDeferredDeletes();
    QVERIFY(released.isNull());
}

void TestSystemRecords::loginReplyWithoutDepartments()
{
    std::unique_ptr<LoginMod> reply(readReply<LoginMod>(QStringLiteral("baa00/login_noDepartments")));
    QVERIFY(reply->data()->userInfo());
    QVERIFY(reply->data()->userInfo()->departments().isEmpty());
    QCOMPARE(reply->data()->permissions(), Array<QString>{QStringLiteral("9907")});
    reply.reset();
    runDeferredDeletes();
}

void TestSystemRecords::operatorUpdateTakesOwnCopies()
{
    // Declared outside the block so that it outlives the reply and can be checked after the source
    // has been destroyed.
    UserDto current;
    {
        std::unique_ptr<LoginMod> reply(readReply<LoginMod>(QStringLiteral("baa00/login")));
        UserDto *fromServer = reply->data()->userInfo();
        // Must be attached before update(), since it can count only signals emitted from then on.
        orvtest::AllSignals all(&current);
        current.update(fromServer);
        QCOMPARE(all.total(), 0);   // the login announces the change itself
        QCOMPARE(current.departments().size(), 2);
        QVERIFY(current.departments().at(0) != fromServer->departments().at(0));
        // The source keeps its own departments.
        QCOMPARE(fromServer->departments().size(), 2);
        // Changing the source after the update exposes any sharing: if a department were shared,
        // its name below would read 改名 instead of 前台.
        fromServer->setStaffName(QStringLiteral("改名"));
        fromServer->departments().at(0)->setName(QStringLiteral("改名"));
        reply.reset();
        runDeferredDeletes();
        runDeferredDeletes();
    }
    QCOMPARE(current.staffNo(), QStringLiteral("0001"));
    QCOMPARE(current.staffName(), QStringLiteral("张三"));
    QCOMPARE(current.kind(), QStringLiteral("A,B"));
    QCOMPARE(current.departments().at(0)->code(), QStringLiteral("D01"));
    QCOMPARE(current.departments().at(0)->name(), QStringLiteral("前台"));
}

void TestSystemRecords::operatorUpdateFromItselfOrAgain()
{
    UserDto source;
    source.setStaffNo(QStringLiteral("0001"));
    source.setDepartments({new WorkAreaDto});
    source.departments().first()->setCode(QStringLiteral("02"));

    UserDto current;
    current.update(&source);
    QPointer<WorkAreaDto> before = current.departments().first();

    // Updating from itself must leave the list alone. Releasing the old departments first would
    // destroy the very objects about to be copied, so the same pointer has to be there afterwards.
    current.update(&current);
    QCOMPARE(current.departments().first(), before.data());
    QCOMPARE(current.staffNo(), QStringLiteral("0001"));

    // Same content again: no signal, yet fresh copies replace the old departments.
    orvtest::AllSignals all(&current);
    current.update(&source);
    QCOMPARE(all.total(), 0);
    // No deferred delete has run here, so the replaced department was deleted during update()
    // itself. Pointers taken from departments() do not survive an update from another record.
    QVERIFY(before.isNull());
    QCOMPARE(current.departments().size(), 1);
    QCOMPARE(current.departments().first()->code(), QStringLiteral("02"));
}

void TestSystemRecords::operatorCopyReleasesEachDepartmentOnce()
{
    // Both records live on the heap so that the test controls which one is destroyed first.
    auto *source = new UserDto;
    source->setStaffName(QStringLiteral("张三"));
    source->setDepartments({new WorkAreaDto, new WorkAreaDto});
    auto *copy = new UserDto(source);
    QCOMPARE(copy->staffName(), QStringLiteral("张三"));
    QList<QPointer<WorkAreaDto>> all;
    // The order of the joined list matters below: entries 0 and 1 belong to the source, 2 and 3 to
    // the copy.
    for (WorkAreaDto *area : source->departments() + copy->departments())
        all.append(area);
    QCOMPARE(all.size(), 4);
    QVERIFY(all.at(0) != all.at(2));

    delete source;
    // Departments are released directly in the destructor, so no event loop run is needed before
    // checking.
    QVERIFY(all.at(0).isNull() && all.at(1).isNull());
    QVERIFY(!all.at(2).isNull() && !all.at(3).isNull());
    delete copy;   // a double delete would trip the address sanitizer
    for (const auto &area : all)
        QVERIFY(area.isNull());
}

void TestSystemRecords::staffVerificationReply()
{
    std::unique_ptr<VerifyStaff> reply(readReply<VerifyStaff>(QStringLiteral("baa00/verifyStaff")));
    QVERIFY(reply->data());
    QCOMPARE(reply->data()->staffNo(), QStringLiteral("3005"));
    QCOMPARE(reply->data()->staffName(), QStringLiteral("赵敏"));
    // Codes are kept as text. Read as numbers, both would become 9902 and the leading zero would
    // be lost.
    const Array<QString> codes = reply->data()->permissions();
    QVERIFY(codes.contains(QStringLiteral("9902")));
    QVERIFY(codes.contains(QStringLiteral("09902")));
    QCOMPARE(codes.size(), 2);   // "9902" and "09902" are different codes

    std::unique_ptr<VerifyStaff> none(
        readReply<VerifyStaff>(QStringLiteral("baa00/verifyStaff_noPermissions")));
    QVERIFY(none->data());
    QVERIFY(none->data()->permissions().isEmpty());
    reply.reset();
    none.reset();
    runDeferredDeletes();
}

void TestSystemRecords::wrapperReleasesItsRecordLater()
{
    QObject wouldBeParent;
    auto *reply = new LoginMod(&wouldBeParent);
    // The wrapper does not attach itself to the parent passed in, so whoever creates it has to
    // delete it.
    QVERIFY(reply->parent() == nullptr);
    QVERIFY(!reply->data());
    auto *login = new LoginDto;
    login->setUserInfo(new UserDto);
    // From here on the wrapper is responsible for the record, and the record for its user.
    reply->setData(login);
    QPointer<LoginDto> record = login;
    QPointer<UserDto> user = login->userInfo();

    delete reply;
    QVERIFY(!record.isNull());   // still readable until the event loop runs
    runDeferredDeletes();
    QVERIFY(record.isNull());
    // The user was scheduled only when its login record was destroyed in the run before, hence the
    // second run.
    runDeferredDeletes();
    QVERIFY(user.isNull());

    delete new GetSysInitConfig;   // null data: nothing to release
    delete new GetClientVersion;
    delete new VerifyStaff;
}

// Supplies a main() with a QCoreApplication, which is enough for deferred deletes and needs no
// display. The moc output is included below because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestSystemRecords)
#include "tst_systemrecords.moc"
