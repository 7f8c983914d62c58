/*
 * Checks the list model that turns module records into menu tiles. Each case builds records with
 * entry(), constructs a FuncMenuModel from them and frees the records before reading anything, so
 * every value checked must come from the model's own copies. Values are read by role name through
 * roleValue, as whole rows through getAll(), and by raw role number in the out-of-range case. The
 * tile look is table-driven: the function code alone picks the glyph and gradient colours.
 */
#include "net/FuncMenuModel.h"

#include "MessageCapture.h"
#include "ServiceTestKit.h"

#include <QtTest>

using orvtest::roleValue;

namespace {

// Allocates a record that the caller owns. The tests put it in an Array and release it with
// orv::deleteElements once the model has been built.
ModAuthDto *entry(const QString &code, const QString &caption)
{
    auto *dto = new ModAuthDto;
    dto->setFuncVal(code);
    dto->setAuthName(caption);
    return dto;
}

} // namespace

class TestFuncMenuModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsCopyTheModuleList();
    void tileLook_data();
    void tileLook();
    void outOfRange();
};

void TestFuncMenuModel::rowsCopyTheModuleList()
{
    Array<ModAuthDto *> list{entry(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("房态管理")),
                             entry(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("V5叫钟")),
                             entry(QStringLiteral("CONSUME_CTRL"), QStringLiteral("消费录入"))};
    FuncMenuModel model(list);
    // A model that kept the pointers would read freed memory in every check below.
    orv::deleteElements(list);   // the model keeps no reference to the records

    orvtest::checkModel(&model);

    QCOMPARE(model.rowCount(), 3);
    // The role numbers are pinned as well as the names: they run from 1 to 6, which is why
    // outOfRange() probes 0 and 7.
    const QHash<int, QByteArray> roles{{1, "name"},      {2, "funcVal"}, {3, "icon"},
                                       {4, "fromColor"}, {5, "toColor"}, {6, "iconColor"}};
    QCOMPARE(model.roleNames(), roles);
    QCOMPARE(roleValue(model, 0, "name").toString(), QStringLiteral("房态管理"));
    QCOMPARE(roleValue(model, 1, "funcVal").toString(), QStringLiteral("CALL_V5_QUEUE"));
    QCOMPARE(roleValue(model, 2, "iconColor").toString(), QStringLiteral("white"));

    const QVector<Func_Menu_struct> rows = model.getAll();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2).funcVal, QStringLiteral("CONSUME_CTRL"));
    QCOMPARE(rows.at(2).name, QStringLiteral("消费录入"));

    FuncMenuModel empty;
    QCOMPARE(empty.rowCount(), 0);
    QVERIFY(empty.getAll().isEmpty());
}

void TestFuncMenuModel::tileLook_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("glyph");
    QTest::addColumn<QString>("fromColor");
    QTest::addColumn<QString>("toColor");
    QTest::newRow("room board") << "ROOMINFO_CTRL" << 0xE617 << "#22C438" << "#068518";
    QTest::newRow("technician clock") << "STAFF_QTZ_CTRL" << 0xE731 << "#FF9760" << "#F68042";
    QTest::newRow("bath queue") << "HELP_BASH_WAIT" << 0xE730 << "#BA9D16" << "#9C820A";
    QTest::newRow("consumption") << "CONSUME_CTRL" << 0xE688 << "#00A2E8" << "#058FCB";
    QTest::newRow("service without items") << "NO_ITEM_SERVER" << 0xE6E1 << "#A15FDD" << "#934BD3";
    QTest::newRow("self-service") << "SELF_ORDER" << 0xE73F << "#2FCCC0" << "#1CC2B5";
    QTest::newRow("wechat binding") << "WX_CARD_BIND" << 0xE694 << "#0FB77D" << "#20C38A";
    QTest::newRow("department stock") << "DEPART_STOCK" << 0xE71F << "#7A6BD6" << "#5A4CBF";
    QTest::newRow("calling queue") << "CALL_V5_QUEUE" << 0xE6A2 << "#34CFF7" << "#12A7CD";
    // A code without a look of its own falls back to the look expected for CALL_V5_QUEUE, so its
    // tile is never blank.
    QTest::newRow("unknown code") << "whatever" << 0xE6A2 << "#34CFF7" << "#12A7CD";
}

void TestFuncMenuModel::tileLook()
{
    QFETCH(QString, code);
    QFETCH(int, glyph);
    QFETCH(QString, fromColor);
    QFETCH(QString, toColor);

    Array<ModAuthDto *> list{entry(code, QStringLiteral("x"))};
    FuncMenuModel model(list);
    orv::deleteElements(list);
    // The table holds the glyph as a number; the model must return it as a one-character string.
    QCOMPARE(roleValue(model, 0, "icon").toString(), QString(QChar(glyph)));
    QCOMPARE(roleValue(model, 0, "fromColor").toString(), fromColor);
    QCOMPARE(roleValue(model, 0, "toColor").toString(), toColor);
}

void TestFuncMenuModel::outOfRange()
{
    Array<ModAuthDto *> list{entry(QStringLiteral("CONSUME_CTRL"), QStringLiteral("消费录入"))};
    FuncMenuModel model(list);
    orv::deleteElements(list);

    // Bad indexes read as nothing, and quietly: a view reads past the end while a list shrinks.
    orvtest::MessageCapture log;
    QVERIFY(!model.data(QModelIndex(), 1).isValid());
    QVERIFY(!model.data(model.index(0, 0), 7).isValid());
    QVERIFY(!model.data(model.index(0, 0), 0).isValid());
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    FuncMenuModel other;
    QVERIFY(!other.data(model.index(0, 0), 1).isValid());   // an index of another model
    // The capture was opened before the first bad read, so a warning from any of them would show
    // up here.
    QCOMPARE(log.lines(), QStringList());
}

QTEST_GUILESS_MAIN(TestFuncMenuModel)
#include "tst_funcmenumodel.moc"
