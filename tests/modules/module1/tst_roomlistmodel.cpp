// The room tile model: what each tile shows, and how a reload reaches the views.
#include "RoomFixtures.h"
#include "ServiceTestKit.h"
#include "modules/module1/RoomListModel.h"
#include "net/GlobalConfig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace boardfx;

namespace {

// -1: no terminal parameters; otherwise is_show_room_amount.
void setShowAmount(int show)
{
    // The configuration is one shared instance, so what is set here outlasts the test that set it
    // until cleanup() clears it.
    GlobalConfig *config = GlobalConfig::getInstance();
    QtParamsDto *old = config->qtParams();
    // Stays null for a negative value, which is how the tests produce a terminal without
    // parameters.
    QtParamsDto *params = nullptr;
    if (show >= 0) {
        params = new QtParamsDto;
        params->setIs_show_room_amount(show);
    }
    // The new pointer goes in before the old object is deleted, so the configuration does not
    // point at freed memory in between. On a first call the old pointer may be null, and deleting
    // null does nothing.
    config->setQtParams(params);
    delete old;
}

// Loads a single room into a fresh model and reads one role of row 0 by its name. Model and batch
// are gone on return, so this suits roles whose value carries its own data, such as texts, and not
// pointers into the model.
QVariant show(const QVariantMap &fields, const QByteArray &role)
{
    Batch<RoomDto> batch;
    batch.add(room(fields));
    RoomListModel model;
    model.update(batch.list());
    return orvtest::roleValue(model, 0, role);
}

} // namespace

// The first tests check what one room shows for given fields, through show(); the later ones keep
// a model alive and check which signals a second update sends. The amount also depends on the
// shared terminal parameters, so tests that need it set them before updating the model.
class TestRoomListModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so parameters set by
    // one case cannot decide the amount in the next.
    void cleanup() { setShowAmount(-1); }

    // Each row gives the fields of one room, the value for setShowAmount(), the role to read and
    // the text expected from it.
    void roles_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<int>("showAmount");
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QString>("expected");

        const QVariantMap open{{"code", "201"}, {"status", "11"}};
        // The base is taken by value, so the shared maps stay as they are. Inserting an existing
        // key replaces its value, which lets a later row turn the open room's status "11" into
        // "0".
        auto with = [](QVariantMap base, const QVariantMap &more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                base.insert(it.key(), it.value());
            return base;
        };
        // colours
        QTest::newRow("vacant colour") << QVariantMap{{"status", "0"}} << 1 << QByteArray("backColor") << "#08A0D3";
        QTest::newRow("massage settled") << QVariantMap{{"status", "11"}, {"isSettle", "1"}} << 1
                                         << QByteArray("backColor") << "#DB70D7";
        QTest::newRow("rest settled") << QVariantMap{{"status", "12"}, {"isSettle", "1"}} << 1
                                      << QByteArray("backColor") << "#DB70D7";
        QTest::newRow("rest open") << QVariantMap{{"status", "12"}} << 1 << QByteArray("backColor") << "#B2B10A";
        QTest::newRow("massage open") << QVariantMap{{"status", "11"}} << 1 << QByteArray("backColor") << "#B2B10A";
        // Being settled changes the colour only for states 11 and 12; here isSettle is set too,
        // yet the cleaning colour stays.
        QTest::newRow("cleaning") << QVariantMap{{"status", "10"}, {"isSettle", "1"}} << 1
                                  << QByteArray("backColor") << "#409914";
        QTest::newRow("occupied") << QVariantMap{{"status", "6"}} << 1 << QByteArray("backColor") << "#CD3333";
        QTest::newRow("in use") << QVariantMap{{"status", "1"}} << 1 << QByteArray("backColor") << "#000000";
        // A state without a colour of its own falls back to black, the same value that state 1
        // gives.
        QTest::newRow("unknown state") << QVariantMap{{"status", "7"}} << 1 << QByteArray("backColor") << "#000000";
        // state text
        QTest::newRow("reserved") << QVariantMap{{"status", "0"}, {"isLock", "1"}, {"statusVal", "空闲"}} << 1
                                  << QByteArray("statusVal") << "预约";
        // Only the lock value "1" replaces the given state text; with "0" the text passes through
        // unchanged.
        QTest::newRow("not reserved") << QVariantMap{{"status", "0"}, {"isLock", "0"}, {"statusVal", "空闲"}} << 1
                                      << QByteArray("statusVal") << "空闲";
        // The room does have a state text, so the empty result comes from its state not being
        // vacant.
        QTest::newRow("state text only when vacant") << with(open, {{"statusVal", "按摩"}}) << 1
                                                     << QByteArray("statusVal") << "";
        // amount
        const QVariantMap due = with(open, {{"needPayAmount", 88.0}});
        // Whole amounts carry no decimals, so 88.0 becomes "¥88".
        QTest::newRow("amount") << due << 1 << QByteArray("payAmount") << "¥88";
        QTest::newRow("amount decimals") << with(open, {{"needPayAmount", 12.5}}) << 1 << QByteArray("payAmount")
                                         << "¥12.5";
        // every cent kept, whatever the number of digits; the short forms where they hold
        QTest::newRow("amount seven digits")
            << with(open, {{"needPayAmount", 12345.67}}) << 1 << QByteArray("payAmount") << "¥12345.67";
        // Qt's default conversion of a double keeps six significant digits and would turn this
        // into an exponent form, so the amount needs a format that keeps the cents.
        QTest::newRow("amount with a cent")
            << with(open, {{"needPayAmount", 1234567.01}}) << 1 << QByteArray("payAmount") << "¥1234567.01";
        // The sum is slightly more than 0.3 as a double. The text must be rounded to cents and
        // lose its trailing zero.
        QTest::newRow("amount of a sum")
            << with(open, {{"needPayAmount", 0.1 + 0.2}}) << 1 << QByteArray("payAmount") << "¥0.3";
        // As a double 1.005 lies just below the half cent, so plain rounding to two decimals would
        // give 1.00. The expected 1.01 asks for rounding by the decimal value.
        QTest::newRow("amount at a half cent")
            << with(open, {{"needPayAmount", 1.005}}) << 1 << QByteArray("payAmount") << "¥1.01";
        // An amount of 88 is due here and in the next row, so the empty text comes from the
        // setting: switched off in this one, no parameters at all in the next.
        QTest::newRow("amounts off") << due << 0 << QByteArray("payAmount") << "";
        QTest::newRow("no parameters") << due << -1 << QByteArray("payAmount") << "";
        QTest::newRow("nothing due") << with(open, {{"needPayAmount", 0.0}}) << 1 << QByteArray("payAmount") << "";
        // with() overrides the status and keeps the amount due, so the state alone hides it.
        QTest::newRow("amount of a vacant room") << with(due, {{"status", "0"}}) << 1 << QByteArray("payAmount")
                                                 << "";
        // times
        QTest::newRow("left 0") << with(open, {{"surplus", 0}}) << 1 << QByteArray("leftTime") << "0:0";
        QTest::newRow("over 1") << with(open, {{"surplus", -1}}) << 1 << QByteArray("leftTime") << "超:>0:1";
        // Negative minutes count as time over and are split by 60 without their sign: 75 is 1 * 60
        // + 15.
        QTest::newRow("over 75") << with(open, {{"surplus", -75}}) << 1 << QByteArray("leftTime") << "超:>1:15";
        // The last value still written as hours and minutes, 47 * 60 + 59 = 2879. One minute more
        // switches to the short text.
        QTest::newRow("over 2879") << with(open, {{"surplus", -2879}}) << 1 << QByteArray("leftTime")
                                   << "超:>47:59";
        QTest::newRow("over 2880") << with(open, {{"surplus", -2880}}) << 1 << QByteArray("leftTime") << "超:1d";
        QTest::newRow("over 5000") << with(open, {{"surplus", -5000}}) << 1 << QByteArray("leftTime") << "超:1d";
        // Hours and minutes are not padded, so 60 gives "1:0" and 125 gives "2:5".
        QTest::newRow("left 60") << with(open, {{"surplus", 60}}) << 1 << QByteArray("leftTime") << "1:0";
        QTest::newRow("used 125") << with(open, {{"openMins", 125}}) << 1 << QByteArray("usedTime") << "2:5";
        // names, counts and lists
        QTest::newRow("name is the number") << QVariantMap{{"code", "301"}, {"name", "301"}} << 1
                                            << QByteArray("roomName") << "";
        // The name is shown because it differs from the code; a name equal to the code is left
        // out, since the tile has the number already.
        QTest::newRow("name") << QVariantMap{{"code", "301"}, {"name", "贵宾"}} << 1 << QByteArray("roomName")
                              << "贵宾";
        QTest::newRow("room id") << QVariantMap{{"code", "301"}} << 1 << QByteArray("roomId") << "301";
        QTest::newRow("counts") << QVariantMap{{"inNum", 2}, {"num", 4}} << 1 << QByteArray("roomNum") << "2/4";
        // Each number is followed by a comma, the last one too. Cards and group come as ready
        // strings and only get their prefix.
        QTest::newRow("technicians") << with(open, {{"staff", QStringList{"1001", "1002"}}}) << 1
                                     << QByteArray("staffList") << "技:1001,1002,";
        // Without entries the prefix is left out as well, so the whole text is empty.
        QTest::newRow("no technicians") << open << 1 << QByteArray("staffList") << "";
        QTest::newRow("cards") << with(open, {{"cardnos", "A1,A2"}}) << 1 << QByteArray("cardList") << "客:A1,A2";
        QTest::newRow("no cards") << open << 1 << QByteArray("cardList") << "";
        QTest::newRow("group") << with(open, {{"groupRoom", "201,202"}}) << 1 << QByteArray("groupRoom")
                               << "团:201,202";
        QTest::newRow("floor") << QVariantMap{{"screen", "二楼"}} << 1 << QByteArray("roomFloor") << "二楼";
        // State 6 shows none of the open-room texts, but the remark does not depend on the state.
        QTest::newRow("remark in any state") << QVariantMap{{"status", "6"}, {"remark", "维修"}} << 1
                                             << QByteArray("remark") << "维修";
        QTest::newRow("lock") << QVariantMap{{"isLock", "1"}} << 1 << QByteArray("roomLock") << "1";
        // The open room sets none of the three fields read from here on, so "0" is what a fixture
        // room has by default.
        QTest::newRow("open type") << open << 1 << QByteArray("openType") << "0";
        QTest::newRow("dirty flag") << open << 1 << QByteArray("dirtyFlg") << "0";
        QTest::newRow("clean flag") << open << 1 << QByteArray("cleanFlg") << "0";
    }

    void roles()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(int, showAmount);
        QFETCH(QByteArray, role);
        QFETCH(QString, expected);
        // Must come before show(), because the amount is worked out from the parameters in force
        // when the model is updated.
        setShowAmount(showAmount);
        const QVariant value = show(fields, role);
        // An invalid QVariant also converts to an empty string, so without this check a misspelled
        // role would pass each row that expects an empty text.
        QVERIFY(value.isValid());
        QCOMPARE(value.toString(), expected);
    }

    // Only massage and rest rooms show cards, technicians, group, times and amount.
    void closedStatesShowNoOpenTexts()
    {
        // Amounts are switched on so that an empty payAmount can only be due to the state.
        setShowAmount(1);
        const QByteArrayList gated{"cardList", "staffList", "groupRoom", "leftTime", "usedTime", "payAmount"};
        for (const char *status : {"0", "1", "6", "10"}) {
            // Every gated text has data behind it here; otherwise an empty result would prove
            // nothing about the state.
            const QVariantMap fields{{"status", status},      {"cardnos", "A1"}, {"groupRoom", "101"},
                                     {"surplus", 10},         {"openMins", 10},  {"needPayAmount", 50.0},
                                     {"staff", QStringList{"1001"}}};
            for (const QByteArray &role : gated)
                QVERIFY2(show(fields, role).toString().isEmpty(), qPrintable(QString("%1 %2").arg(status, role)));
        }
    }

    void rolesWithoutValue()
    {
        Batch<RoomDto> batch;
        batch.add(room({{"code", "101"}}));
        RoomListModel model;
        model.update(batch.list());
        for (int role : {0, 18, 19, 26})
            QVERIFY2(!model.data(model.index(0), role).isValid(), qPrintable(QString::number(role)));
        // A role can have a name and still give no value: 18 is listed as "icon" although data()
        // returns nothing for it.
        QCOMPARE(model.roleNames().size(), 25);
        QCOMPARE(model.roleNames().value(18), QByteArray("icon"));
        // The model has one row, so row 1 gives an invalid index, and data() must answer that with
        // an invalid value.
        QVERIFY(!model.data(model.index(1), 2).isValid());
    }

    // A refresh of as many rooms tells the views only what changed; anything else resets.
    void refresh_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QVariantMap>("change");   // fields set on room 1 of `after`
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QList<int>>("changedRows");
        // Roles must be listed in ascending order of their values, because refresh() sorts what it
        // collected before comparing.
        QTest::addColumn<QList<int>>("roles");

        const QStringList three{"101", "102", "103"};
        QTest::newRow("nothing changed") << three << three << QVariantMap() << false << QList<int>() << QList<int>();
        QTest::newRow("remark") << three << three << QVariantMap{{"remark", "醉客"}} << false << QList<int>{1}
                                << QList<int>{RoomListModel::RemarkRole};
        // Time left is shown only in the open states, so this row relies on rooms() creating rooms
        // in such a state.
        QTest::newRow("time left") << three << three << QVariantMap{{"surplus", -5}} << false << QList<int>{1}
                                   << QList<int>{RoomListModel::LeftTimeRole};
        QTest::newRow("a field no tile shows") << three << three << QVariantMap{{"orderCount", 3}} << false
                                               << QList<int>() << QList<int>();
        // Rows are compared by position, not matched by room code. Swapping 102 and 103 therefore
        // reports rows 1 and 2, with just the roles whose values differ between the two rooms.
        QTest::newRow("rooms moved") << three << QStringList{"101", "103", "102"} << QVariantMap() << false
                                     << QList<int>{1, 2}
                                     << QList<int>{RoomListModel::RoomIdRole, RoomListModel::RoomNoRole,
                                                   RoomListModel::RoomNameRole};
        QTest::newRow("one room more") << three << QStringList{"101", "102", "103", "104"} << QVariantMap() << true
                                       << QList<int>() << QList<int>();
        QTest::newRow("one room less") << three << QStringList{"101", "102"} << QVariantMap() << true
                                       << QList<int>() << QList<int>();
        QTest::newRow("empty") << three << QStringList() << QVariantMap() << true << QList<int>() << QList<int>();
        // Both counts are 0, yet a reset is expected: an empty list does not take the in-place
        // path.
        QTest::newRow("empty after empty") << QStringList() << QStringList() << QVariantMap() << true << QList<int>()
                                           << QList<int>();
    }

    void refresh()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QVariantMap, change);
        QFETCH(bool, reset);
        QFETCH(QList<int>, changedRows);
        QFETCH(QList<int>, roles);

        RoomListModel model;
        orvtest::checkModel(&model);
        model.update(rooms(before).list());
        Batch<RoomDto> next = rooms(after);
        // Keys must be property names of RoomDto. For an unknown name setProperty() only adds a
        // dynamic property and leaves the room's fields alone. The change goes to index 1, so a
        // data row with a change needs at least two rooms in `after`.
        for (auto it = change.begin(); it != change.end(); ++it)
            next.at(1)->setProperty(it.key().toUtf8().constData(), it.value());

        // Both spies start after the first fill, so its reset is not counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.update(next.list());

        QCOMPARE(resets.size(), reset ? 1 : 0);
        QList<int> rows;
        QList<int> signalled;
        for (const QList<QVariant> &args : qAsConst(changed)) {
            // The range is unrolled into single rows, so one signal for rows 1 to 2 and two
            // signals for one row each both pass. Rows are neither sorted nor freed of duplicates:
            // a row told twice or out of order fails.
            const int first = args.at(0).toModelIndex().row();
            const int last = args.at(1).toModelIndex().row();
            for (int r = first; r <= last; ++r)
                rows << r;
            for (int role : args.at(2).value<QVector<int>>()) {
                if (!signalled.contains(role))
                    signalled << role;
            }
        }
        std::sort(signalled.begin(), signalled.end());
        QCOMPARE(rows, changedRows);
        QCOMPARE(signalled, roles);
        QCOMPARE(model.rowCount(), after.size());
        // Correct signals are not enough; the rows must also hold the new rooms, whether they came
        // by refresh or by reset.
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(orvtest::roleValue(model, i, "roomNo").toString(), after.at(i));
        if (!change.isEmpty() && change.contains("remark"))
            QCOMPARE(orvtest::roleValue(model, 1, "remark").toString(), change.value("remark").toString());
    }

    // The first round fills the model and the next two refresh it. The staff list must be replaced
    // each time; appending would repeat 1001 and 1002 from the second round on.
    void sameTechniciansAfterTwoRefreshes()
    {
        RoomListModel model;
        for (int round = 0; round < 3; ++round) {
            Batch<RoomDto> batch;
            batch.add(room({{"code", "101"}, {"status", "11"}, {"staff", QStringList{"1001", "1002"}}}));
            model.update(batch.list());
            QCOMPARE(orvtest::roleValue(model, 0, "staffList").toString(), QStringLiteral("技:1001,1002,"));
        }
    }

    // The amount reads the terminal's parameters: a change shows at the next refresh of the row.
    void amountFollowsTheConfiguration()
    {
        RoomListModel model;
        setShowAmount(0);
        Batch<RoomDto> batch;
        batch.add(room({{"code", "101"}, {"status", "11"}, {"needPayAmount", 30.0}}));
        model.update(batch.list());
        QCOMPARE(orvtest::roleValue(model, 0, "payAmount").toString(), QString());
        setShowAmount(1);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The same batch goes in again, so no room field can account for the signal. Only the
        // amount text, now computed with amounts on, differs from the stored one.
        model.update(batch.list());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{RoomListModel::PayAmountRole});
        QCOMPARE(orvtest::roleValue(model, 0, "payAmount").toString(), QStringLiteral("¥30"));
    }

    // Views read the model inside its signals; that must neither block nor see stale rows.
    void viewsReadInsideTheSignals()
    {
        RoomListModel model;
        QStringList seen;
        // Calls back into the model as a view would. If update() held a non-recursive lock while
        // emitting, this read would never return.
        auto read = [&] {
            for (int i = 0; i < model.rowCount(); ++i)
                seen << orvtest::roleValue(model, i, "remark").toString();
        };
        // Sender and receiver live in the same thread, so the lambda runs directly inside the emit
        // and not later from the event loop.
        connect(&model, &QAbstractItemModel::dataChanged, this, read);
        connect(&model, &QAbstractItemModel::modelReset, this, read);
        Batch<RoomDto> first = rooms({"101"});
        model.update(first.list());
        // One room again, so this update takes the in-place path and reaches the lambda through
        // dataChanged; the first fill reached it through modelReset.
        Batch<RoomDto> second = rooms({"101"});
        second.at(0)->setRemark(QStringLiteral("新"));
        model.update(second.list());
        // One entry per signal: the empty remark from the fill, then the new one. A signal sent
        // before the row was replaced would give the old empty remark twice.
        QCOMPARE(seen, (QStringList{"", "新"}));
    }

    void getAllGivesTheModelsOwnRooms()
    {
        RoomListModel model;
        Batch<RoomDto> batch = rooms({"101", "102"});
        model.update(batch.list());
        const QList<RoomDto *> all = model.getAll();
        QCOMPARE(all.size(), 2);
        // Different addresses show that the model keeps its own objects and not the ones passed to
        // update().
        QVERIFY(all.at(0) != batch.at(0));
        QCOMPARE(all.at(1)->code(), QStringLiteral("102"));
    }
};

QTEST_MAIN(TestRoomListModel)
#include "tst_roomlistmodel.moc"
