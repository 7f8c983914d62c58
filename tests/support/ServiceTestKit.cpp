/*
 * Prepares and checks tests that run the program's services against a fake cloud server. The
 * server starts once per test class, then each test function begins from the same configuration,
 * with no routes or recorded requests left over. The configuration singleton and the libcurl
 * limits are shared by the whole process, so a guard puts the limits back and the next reset the
 * URLs. Other helpers compare requests, toasts and results with what is expected, and fill or
 * compare records through Qt's meta-object system instead of naming their properties.
 */
#include "ServiceTestKit.h"

#include "LocalPort.h"

#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "serializer/DefaultObjectFactory.h"
#include "serializer/IArray.h"
#include "serializer/ValueAccess.h"

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>
#include <QMetaProperty>
#include <QtTest>

namespace orvtest {

void pointConfigAt(FakeCloudServer &server)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    // A failed check returns from this function at once, so none of the settings below are applied
    // when libcurl does not load.
    QVERIFY(config->initLibcurl());
    config->setApiUrl(server.apiUrl());
    config->setSseUrl(server.sseUrl());
    config->setAppid(QStringLiteral("APP01"));
    config->setDeviceNo(QStringLiteral("D07"));
    config->setDeviceSecret(QStringLiteral("dk-9"));
    // Emptied, not left alone: the singleton outlives a test function, so values set by one test
    // would otherwise carry into the next.
    config->setOperCode(QString());
    config->setToken(QString());
    config->setSecret(QString());
    config->setPostNonce(QString());
}

void ServiceFixture::initTestCase()
{
    QVERIFY(server.start());
}

void ServiceFixture::init()
{
    resetServer(server);
}

void resetServer(FakeCloudServer &server)
{
    pointConfigAt(server);
    server.clearRoutes();
    server.clearRequests();
    server.setDefaultReply(FakeReply::json(R"({"code":"0","msg":"ok"})"));
}

UnreachableApi::UnreachableApi(int retryPauseMs)
    : m_limits(retryPauseMs)
{
    GlobalConfig::getInstance()->setApiUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(unusedLocalPort()));
}

void checkTransportFailure(const ApiRes *result, const QByteArray &method)
{
    QVERIFY(result);
    if (method == "GET") {
        QCOMPARE(result->code(), orv::ResultCode::ConnectError);
        QCOMPARE(result->msg(), QStringLiteral("连接服务器失败，请检查网络是否正常"));
    } else {
        QCOMPARE(result->code(), orv::ResultCode::RequestFailed);
        QCOMPARE(result->msg(), QStringLiteral("请求失败"));
    }
}

CurlLimitsGuard::CurlLimitsGuard(int retryPauseMs, int totalTimeoutMs, int connectTimeoutMs)
{
    const libcurl::Limits saved = libcurl::limits();
    // The slots are retry pause, total, connect; the destructor reads them in the same order.
    // Guards can nest, as each puts back the limits it found.
    m_saved[0] = saved.retryPauseMs;
    m_saved[1] = saved.totalTimeoutMs;
    m_saved[2] = saved.connectTimeoutMs;
    libcurl::Limits fast;
    fast.retryPauseMs = retryPauseMs;
    fast.totalTimeoutMs = totalTimeoutMs;
    fast.connectTimeoutMs = connectTimeoutMs;
    libcurl::setLimits(fast);
}

CurlLimitsGuard::~CurlLimitsGuard()
{
    libcurl::Limits saved;
    saved.retryPauseMs = m_saved[0];
    saved.totalTimeoutMs = m_saved[1];
    saved.connectTimeoutMs = m_saved[2];
    libcurl::setLimits(saved);
}

void checkWire(const RecordedRequest &request, const char *method, const QString &callPath,
               const QJsonObject &members)
{
    QCOMPARE(request.method, QByteArray(method));
    QCOMPARE(request.path, FakeCloudServer::api(callPath));
    const QJsonObject sent = request.jsonData();
    for (auto it = members.begin(); it != members.end(); ++it) {
        QVERIFY2(sent.contains(it.key()), qPrintable(QStringLiteral("member %1 not sent").arg(it.key())));
        QVERIFY2(sent.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("member %1 is %2, expected %3")
                                .arg(it.key(), QString::fromUtf8(FakeCloudServer::compact({{"v", sent.value(it.key())}})),
                                     QString::fromUtf8(FakeCloudServer::compact({{"v", it.value()}})))));
    }
}

ScriptedToasts::ScriptedToasts()
{
    connect(MyMessage::getInstance(), &MyMessage::showMessageSignal, this,
            [this](const QString &text, const QString &type) {
                // Taken before the append, so it is the toast's position in the script. With one
                // expected toast, the first gets index 0 and is compared; a second gets 1, which
                // is not below the size 1, and fails.
                const int index = m_shown.size();
                m_shown.append({text, type});
                if (index >= m_expected.size()) {
                    // qFail records the failure but does not stop the test function, so code after
                    // the toast still runs.
                    QTest::qFail(qPrintable(QStringLiteral("unexpected toast \"%1\" (%2)").arg(text, type)),
                                 __FILE__, __LINE__);
                    return;
                }
                const auto &want = m_expected.at(index);
                if (text != want.first || (!want.second.isEmpty() && type != want.second)) {
                    QTest::qFail(qPrintable(QStringLiteral("toast \"%1\" (%2), expected \"%3\" (%4)")
                                                .arg(text, type, want.first, want.second)),
                                 __FILE__, __LINE__);
                }
            });
}

void ScriptedToasts::expect(const QString &text, const QString &type)
{
    m_expected.append({text, type});
}

namespace {

// The variant holds a typed record pointer, so constData() is the address of that pointer, read
// here as a QObject pointer. This relies on QObject being the record's first base, as moc
// requires. An invalid variant gives null.
QObject *objectIn(const QVariant &value)
{
    return value.isValid() ? *static_cast<QObject *const *>(value.constData()) : nullptr;
}

bool isRecordType(int type)
{
    return QMetaType::typeFlags(type) & QMetaType::PointerToQObject;
}

// The elements of a list property's value, through its IArray road.
QList<QVariant> listItems(QVariant value, const orv::ValueAccess &access)
{
    return access.array ? access.array(value.data())->toVariantList() : QList<QVariant>();
}

} // namespace

// Recurses into nested records and list elements with higher seeds, so their values differ from
// the outer record's. Nothing limits the depth: a record type must not reach itself through its
// own properties. Properties that are read-only or of a kind not handled below keep their value.
void fillRecord(QObject *record, int seed)
{
    const QMetaObject *meta = record->metaObject();
    // Starts after QObject's own properties, so objectName is left alone; inherited record
    // properties are included.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable())
            continue;
        const int type = property.userType();
        // For seed 1 and property index 3, n is 103: a text starts with v103, a double is 103.25.
        // A nested record gets seed 2 and numbers from 201, list elements seeds 3 and 4.
        const int n = seed * 100 + i;
        switch (type) {
        case QMetaType::QString:
            property.write(record, QStringLiteral("v%1-%2").arg(n).arg(QString::fromUtf8("值")));
            continue;
        case QMetaType::Int:
        case QMetaType::LongLong:
            property.write(record, n);
            continue;
        case QMetaType::Double:
            property.write(record, n + 0.25);
            continue;
        case QMetaType::Bool:
            property.write(record, true);
            continue;
        default:
            break;
        }
        if (isRecordType(type)) {
            const QMetaObject *nestedMeta = QMetaType::metaObjectForType(type);
            auto *nested = static_cast<QObject *>(DefaultObjectFactory().newInstance(nestedMeta));
            QVERIFY2(nested, property.name());
            fillRecord(nested, seed + 1);
            property.write(record, QVariant(type, &nested));
            continue;
        }
        const orv::ValueAccess access = orv::valueAccess(type);
        if (!access.array)
            continue;
        // The null source makes a default-constructed list of the property's type; items fills it
        // in place, so it is written to the record only afterwards.
        QVariant list(type, nullptr);
        IArray *items = access.array(list.data());
        if (items->isScalar()) {
            items->addElement(QStringLiteral("a%1").arg(n));
            items->addElement(QStringLiteral("b%1").arg(n));
        } else {
            for (int k = 0; k < 2; ++k) {
                auto *element = static_cast<QObject *>(items->createElement(DefaultObjectFactory()));
                QVERIFY2(element, property.name());
                fillRecord(element, seed + 2 + k);
            }
        }
        property.write(record, list);
    }
}

// Compares depth first and returns at the first difference. Two null nested records count as
// equal, but a null at the top level is a mismatch, even when both are null.
QString deepCopyMismatch(const QObject *source, const QObject *copy)
{
    if (!source || !copy)
        return QStringLiteral("a null record");
    if (source == copy)
        return QStringLiteral("the copy is the source itself");
    const QMetaObject *meta = source->metaObject();
    if (copy->metaObject() != meta)
        return QStringLiteral("the copy is a %1, not a %2").arg(QLatin1String(copy->metaObject()->className()),
                                                              QLatin1String(meta->className()));
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const int type = property.userType();
        const QVariant a = property.read(source);
        const QVariant b = property.read(copy);
        const QString where = QStringLiteral("%1::%2").arg(QLatin1String(meta->className()),
                                                           QLatin1String(property.name()));
        if (isRecordType(type)) {
            QObject *x = objectIn(a);
            QObject *y = objectIn(b);
            if (bool(x) != bool(y))
                return where + QStringLiteral(": one nested record is missing");
            if (x && x == y)
                return where + QStringLiteral(": the nested record is shared");
            if (x) {
                const QString inner = deepCopyMismatch(x, y);
                if (!inner.isEmpty())
                    return inner;
            }
            continue;
        }
        const orv::ValueAccess access = orv::valueAccess(type);
        if (access.array) {
            QList<QVariant> xs = listItems(a, access);
            const QList<QVariant> ys = listItems(b, access);
            if (!access.copyRecords) {
                if (xs != ys)
                    return where + QStringLiteral(": the texts differ");
                continue;
            }
            // Nulls in the source are dropped because a copy may leave them out, as RoomDto's copy
            // constructor does: source [A, null, B] is expected as two elements. The copy's list
            // is not filtered, so a null there still fails. The k reported below counts after this
            // removal.
            xs.erase(std::remove_if(xs.begin(), xs.end(), [](const QVariant &v) { return !objectIn(v); }),
                     xs.end());
            if (xs.size() != ys.size())
                return where + QStringLiteral(": %1 elements copied of %2").arg(ys.size()).arg(xs.size());
            for (int k = 0; k < xs.size(); ++k) {
                if (objectIn(xs.at(k)) == objectIn(ys.at(k)))
                    return where + QStringLiteral(": element %1 is shared").arg(k);
                const QString inner = deepCopyMismatch(objectIn(xs.at(k)), objectIn(ys.at(k)));
                if (!inner.isEmpty())
                    return inner;
            }
            continue;
        }
        // QVariant's == may accept doubles that are only nearly equal, so they are compared as
        // plain numbers.
        const bool same = type == QMetaType::Double ? a.toDouble() == b.toDouble() : a == b;
        if (!same)
            return where + QStringLiteral(": %1 copied as %2").arg(a.toString(), b.toString());
    }
    return QString();
}

void checkDeepCopy(const QObject *source, const QObject *copy)
{
    const QString mismatch = deepCopyMismatch(source, copy);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

namespace {
class HideStandardRoles : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Role 13 is hidden and 14 passes through; the tester accepts an invalid variant for the
        // roles it type-checks.
        return role <= 13 ? QVariant() : QIdentityProxyModel::data(index, role);
    }
};
} // namespace

void checkModel(QAbstractItemModel *model)
{
    // Owned by the model, and the tester by the proxy, so both go when the model is destroyed and
    // the caller keeps nothing.
    auto *proxy = new HideStandardRoles(model);
    proxy->setSourceModel(model);
    new QAbstractItemModelTester(proxy, QAbstractItemModelTester::FailureReportingMode::QtTest, proxy);
}

QVariant roleValue(const QAbstractItemModel &model, int row, const QByteArray &roleName)
{
    // -1 marks an unknown role name; without it key() would return 0, which is a valid role
    // number, and the model would be asked for that.
    const int role = model.roleNames().key(roleName, -1);
    return role < 0 ? QVariant() : model.data(model.index(row, 0), role);
}

} // namespace orvtest
