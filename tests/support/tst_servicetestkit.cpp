// The test kit's own checks must catch what they are for: a shallow or partial record copy, a
// toast or authorisation out of script, and libcurl limits left behind.
#include "DialogScript.h"
#include "ServiceTestKit.h"
#include "TestRecords.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "net/Libcurl.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

namespace {

// The two members of the controller that the dialog script answers through, by name.
class FakeController : public QObject
{
    Q_OBJECT
public:
    // Works only if the listener answers during the emit, through a direct connection. The result
    // is reset first, so -1 means that nobody answered this question and an earlier answer cannot
    // pass for a new one.
    int ask(const QString &title, const QString &msg)
    {
        m_result = -1;
        emit msgConfirmSignal(title, msg);
        return m_result;
    }
    // Invokable, so the script can call it by name without knowing this class.
    Q_INVOKABLE void msgConfirmResult(int result) { m_result = result; }
signals:
    void msgConfirmSignal(QString title, QString msg);

private:
    int m_result = -1;
};

}   // namespace

using fx::SkillDto;
using fx::WorkerDto;

// Uses each helper of the kit once as intended and checks what it reports, including the
// half-finished state in which done() must still be false.
class TestServiceTestKit : public QObject
{
    Q_OBJECT

private slots:
    void deepCopyMismatches_data();
    void deepCopyMismatches();
    void scriptedDoubles();
    void oneScriptForDialogsAndQuestions();
    void curlLimitsRestored();
};

void TestServiceTestKit::deepCopyMismatches_data()
{
    // The number picks the case in the switch of deepCopyMismatches(); the text must appear in the
    // report, and an empty text means that no mismatch may be found.
    QTest::addColumn<int>("spoil");
    QTest::addColumn<QString>("named");
    QTest::newRow("sound copy") << 0 << QString();
    QTest::newRow("double off in the ninth digit") << 1 << "WorkerDto::amount";
    QTest::newRow("nested record shared") << 2 << "WorkerDto::item: the nested record is shared";
    QTest::newRow("list element shared") << 3 << "WorkerDto::skills: element 1 is shared";
    QTest::newRow("element value") << 4 << "SkillDto::price";
    QTest::newRow("text list") << 5 << "WorkerDto::codes";
    QTest::newRow("element missing") << 6 << "WorkerDto::skills: 1 elements copied of 2";
}

void TestServiceTestKit::deepCopyMismatches()
{
    QFETCH(int, spoil);
    QFETCH(QString, named);
    WorkerDto source;
    orvtest::fillRecord(&source);
    WorkerDto copy(&source);
    // The untouched copy must pass first, so that a later mismatch can only come from the
    // spoiling.
    QVERIFY(orvtest::deepCopyMismatch(&source, &copy).isEmpty());

    QObject *shared = nullptr;
    switch (spoil) {
    case 1:
        // A relative change of one part in 10^9, which a comparison with a coarse tolerance would
        // let through.
        copy.setAmount(source.amount() * (1 + 1e-9));
        break;
    case 2:
        // The copy's own item is remembered before the source's takes its place, since no other
        // pointer here leads back to it.
        shared = copy.item();
        copy.setItem(source.item());
        break;
    case 3: {
        Array<SkillDto *> parts = copy.skills();
        shared = parts.at(1);
        // Only element 1 is swapped for the source's; element 0 stays the copy's own, so the check
        // must look past the first element.
        parts[1] = source.skills().at(1);
        copy.setSkills(parts);
        break;
    }
    case 4:
        // The changed value lies inside a list element, so the report names SkillDto and not the
        // outer record.
        copy.skills().at(0)->setPrice(copy.skills().at(0)->price() + 0.01);
        break;
    case 5:
        copy.setCodes({copy.codes().first()});
        break;
    case 6: {
        Array<SkillDto *> parts = copy.skills();
        // The last element is taken out but not deleted, leaving 1 element against 2 in the
        // source.
        shared = parts.takeLast();
        copy.setSkills(parts);
        break;
    }
    default:
        break;
    }
    const QString mismatch = orvtest::deepCopyMismatch(&source, &copy);
    if (named.isEmpty())
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    else
        QVERIFY2(mismatch.contains(named), qPrintable(mismatch));

    // Put back what the spoiling took, so each record releases only its own.
    if (spoil == 2)
        copy.setItem(static_cast<fx::ItemDto *>(shared));
    // Case 3 puts the copy's own element back at index 1, case 6 appends the one taken out.
    // Otherwise the source's element would be owned twice, or the removed one by nobody.
    if (spoil == 3 || spoil == 6) {
        Array<SkillDto *> parts = copy.skills();
        if (spoil == 3)
            parts[1] = static_cast<SkillDto *>(shared);
        else
            parts.append(static_cast<SkillDto *>(shared));
        copy.setSkills(parts);
    }
    // Objects released with deleteLater() are freed here instead of waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestServiceTestKit::scriptedDoubles()
{
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("开房成功"), QStringLiteral("success"));
    // Expected without a type, so only the text is given, while the toast before it also names
    // "success".
    toasts.expect(QStringLiteral("卡号无效"));
    MyMessage::getInstance()->showOk(QStringLiteral("开房成功"));
    // One of two expected toasts has been shown, so the script may not count as done yet.
    QVERIFY(!toasts.done());
    MyMessage::getInstance()->ShowError(QStringLiteral("卡号无效"));
    QVERIFY(toasts.done());
    QCOMPARE(toasts.shown().size(), 2);

    orvtest::ScriptedAuth auth;
    auth.expect({QStringLiteral("S01"), QStringLiteral("0001"), QStringLiteral("张三")});
    // A cancelled authorisation comes back as a record with an empty staffId, as the second call
    // below shows.
    auth.expectCancel();
    const auth_struct first = DlgManager::getInstance()->showAuthDlg();
    QCOMPARE(first.staffId, QStringLiteral("S01"));
    QCOMPARE(first.staffName, QStringLiteral("张三"));
    QVERIFY(!auth.done());
    QVERIFY(DlgManager::getInstance()->showAuthDlg().staffId.isEmpty());
    QVERIFY(auth.done());
    QCOMPARE(auth.asked(), 2);
}

void TestServiceTestKit::oneScriptForDialogsAndQuestions()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // choose() calls showDialog through the page's property, so a function put there by the script
    // is the one that runs. The original returns null, so the staff number checked below can only
    // come from the script.
    component.setData(
        "import QtQml 2.15\n"
        "QtObject {\n"
        "    property var showDialog: function (name, properties) { return null; }\n"
        "    function choose(code) { return showDialog(\"loginDlg\", { \"funcVal\": code }); }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));

    FakeController controller;
    orvtest::DialogScript script;
    QVERIFY(script.installOn(page.get()));
    script.answerConfirmsOf(&controller);
    script.answerAuthorisations();
    // Dialog, question and authorisation go into one script and are used up in this order,
    // although they arrive by three different ways.
    script.expectDialog(QStringLiteral("loginDlg"), QVariantMap{{"dlgResult", true}, {"staffNo", "0001"}});
    // The expected text is only a part of the question asked below, 确认离房?, and 1 is the answer the
    // controller receives.
    script.expectConfirm(QStringLiteral("离房"), 1);
    script.expectAuth({QStringLiteral("S01"), QStringLiteral("0001"), QStringLiteral("林经理")});

    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(page.get(), "choose", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("ROOMINFO_CTRL"))));
    QCOMPARE(result.toMap().value("staffNo").toString(), QStringLiteral("0001"));
    // The properties the page passed are recorded, so a test can check what a dialog was opened
    // with as well as what it returned.
    QCOMPARE(script.dialogProperties().value(0).toMap().value("funcVal").toString(),
             QStringLiteral("ROOMINFO_CTRL"));
    QVERIFY(!script.done());
    QCOMPARE(controller.ask(QStringLiteral("确认"), QStringLiteral("确认离房?")), 1);
    QCOMPARE(DlgManager::getInstance()->showAuthDlg().staffName, QStringLiteral("林经理"));
    QVERIFY2(script.done(), qPrintable(script.report()));
    // The log keeps the order of all three kinds; a question is written as title/message.
    QCOMPARE(script.asked(), (QStringList{"dialog loginDlg", "confirm 确认/确认离房?", "auth"}));
}

void TestServiceTestKit::curlLimitsRestored()
{
    libcurl::Limits before;
    // A value set just for this test, so the check after the block shows that the guard restores
    // what it found and not the built-in defaults.
    before.retryPauseMs = 777;
    libcurl::setLimits(before);
    {
        // The arguments are retry pause, total timeout and connect timeout, in milliseconds.
        orvtest::CurlLimitsGuard fast(5, 200, 100);
        QCOMPARE(libcurl::limits().retryPauseMs, 5);
        QCOMPARE(libcurl::limits().totalTimeoutMs, 200);
        QCOMPARE(libcurl::limits().connectTimeoutMs, 100);
    }
    QCOMPARE(libcurl::limits().retryPauseMs, 777);
    QCOMPARE(libcurl::limits().totalTimeoutMs, before.totalTimeoutMs);
    // The limits are shared by the whole process, so the defaults are put back for whatever runs
    // next.
    libcurl::setLimits(libcurl::Limits());
}

QTEST_GUILESS_MAIN(TestServiceTestKit)
#include "tst_servicetestkit.moc"
