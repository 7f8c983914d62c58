// The queue screens as the operator sees them, logged in at the local venue: the bath-assistance
// page with 300 waiting entries and the RuvaZ5 desk with 300 technicians, each in its real list.
// One entry changed, refreshed in place (only that row signals), against a reset of the same rows,
// each to the next rendered frame, with an idle frame for scale. Bounds: one changed entry costs at
// most 4 ms over an idle frame and under a fifth of the reset.

#include "modules/module4/Module4Register.h"
#include "modules/module4/Module4Vm.h"
#include "modules/module4/QueueModels.h"
#include "modules/module9/Module9Register.h"
#include "modules/module9/Module9Vm.h"
#include "modules/module9/QueueV5Models.h"

#include "AppQmlTypes.h"
#include "LocalVenue.h"
#include "ScreenFrames.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"

#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Entries = 300;
// the entry that changes: one the operator sees
constexpr int Changed = 3;
constexpr int Runs = 15;
constexpr double OverIdleMs = 4;

std::vector<std::unique_ptr<BathQueueDto>> makeEntries(int changed)
{
    std::vector<std::unique_ptr<BathQueueDto>> out;
    for (int i = 0; i < Entries; ++i) {
        auto e = std::make_unique<BathQueueDto>();
        e->setOrderId(QStringLiteral("BQ%1").arg(i));
        e->setCardNo(QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')));
        e->setCreateTime(QStringLiteral("2026-12-14 10:00:00"));
        e->setWaitMins(i == changed ? 99 : i % 40);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::unique_ptr<RuvaZ5StaffDto>> makeTechnicians(int changed)
{
    std::vector<std::unique_ptr<RuvaZ5StaffDto>> out;
    for (int i = 0; i < Entries; ++i) {
        auto s = std::make_unique<RuvaZ5StaffDto>();
        s->setStaffNo(QString::number(800 + i));
        s->setStatus(i % 3 == 0 ? QStringLiteral("4") : QStringLiteral("5"));
        s->setStatusVal(i % 3 == 0 ? QStringLiteral("待上钟") : QStringLiteral("上钟"));
        s->setItemName(QStringLiteral("经典足疗"));
        s->setLeftMins(i == changed ? 99 : i % 60);
        out.push_back(std::move(s));
    }
    return out;
}

template<class Dto>
QList<Dto *> view(const std::vector<std::unique_ptr<Dto>> &records)
{
    QList<Dto *> out;
    for (const auto &r : records)
        out.append(r.get());
    return out;
}

// Prints the figures and checks the bounds.
bool report(const char *what, QQuickItem *list, const bench::InPlaceVsReset &t)
{
    std::printf("bench_queue: %s, %d rows, %d delegates shown; median of %d to the next frame: idle %.2f ms, "
                "one changed in place %.2f ms (+%.2f over idle), reset %.2f ms (+%.2f); over idle, in place / reset %.2f\n",
                what, list->property("count").toInt(), bench::delegatesShown(list), Runs, t.idle, t.inPlace,
                t.inPlace - t.idle, t.reset, t.reset - t.idle, (t.inPlace - t.idle) / (t.reset - t.idle));
    std::fflush(stdout);
    // the cost of each is what it adds to an idle frame
    return t.inPlace - t.idle <= OverIdleMs && t.inPlace - t.idle < (t.reset - t.idle) / 5;
}

} // namespace

class BenchQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        orvtest::registerAppQmlTypes();
        Module4Register().init();
        Module9Register().init();
        QVERIFY2(m_venue.start(), orvtest::lastWait());
        orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
        m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
        QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
        m_engine = new QQmlEngine(this);
        orvtest::prepareAppEngine(m_engine);
    }

    void bathQueueInPlaceAgainstReset()
    {
        QVERIFY2(m_terminal->loginByCard(QStringLiteral("0002"), QStringLiteral("HELP_BASH_WAIT")),
                 qPrintable(m_terminal->failure()));
        bench::ScreenWindow screen(m_engine, QStringLiteral("qrc:/qml/Module4/Module4.qml"),
                                   {{"staffNo", "0002"}, {"staffId", "0002"}});
        QVERIFY2(screen.page(), qPrintable(screen.error()));
        auto *vm = screen.page()->property("vm").value<Module4Vm *>();
        QVERIFY(vm);
        QVERIFY2(orvtest::waitFor("the first load", [&] { return vm->normalCount() > 0; }), orvtest::lastWait());
        QTest::qWait(200);
        auto *list = bench::findItem(screen.page(), QStringLiteral("normalList"));
        QVERIFY(list);

        const auto base = makeEntries(-1);
        const auto oneChanged = makeEntries(Changed);
        QueneWaitModel *model = vm->pNormalQueue();
        measure("bath-assistance list", screen, list, model, base, oneChanged);
    }

    void techniciansInPlaceAgainstReset()
    {
        QVERIFY2(m_terminal->loginByCard(QStringLiteral("0002"), QStringLiteral("CALL_V5_QUEUE")),
                 qPrintable(m_terminal->failure()));
        bench::ScreenWindow screen(m_engine, QStringLiteral("qrc:/qml/Module9/Module9.qml"),
                                   {{"staffNo", "0002"}, {"staffId", "0002"}});
        QVERIFY2(screen.page(), qPrintable(screen.error()));
        auto *vm = screen.page()->property("vm").value<Module9Vm *>();
        QVERIFY(vm);
        QVERIFY2(orvtest::waitFor("the first load", [&] { return vm->pStaffQueue()->rowCount() > 0; }),
                 orvtest::lastWait());
        QTest::qWait(200);
        auto *list = bench::findItem(screen.page(), QStringLiteral("staffList"));
        QVERIFY(list);

        const auto base = makeTechnicians(-1);
        const auto oneChanged = makeTechnicians(Changed);
        QueneStaffModel *model = vm->pStaffQueue();
        measure("RuvaZ5 technicians", screen, list, model, base, oneChanged);
    }

private:
    // The screen's own model filled with `base`; then one entry changed in place against a reset of
    // the same rows, each to the next rendered frame.
    template<class Model, class Rows>
    void measure(const char *what, bench::ScreenWindow &screen, QQuickItem *list, Model *model,
                 const Rows &base, const Rows &oneChanged)
    {
        model->update(view(base));
        QTest::qWait(100);
        QCOMPARE(list->property("count").toInt(), Entries);
        {   // the changed entry is one the operator sees
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, Changed));
            QVERIFY(bench::shownInView(list, row));
        }
        {   // the refresh tells the view about the changed row alone
            QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
            QSignalSpy resets(model, &QAbstractItemModel::modelReset);
            model->update(view(oneChanged));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(resets.count(), 0);
            model->update(view(base));
        }
        const auto t = bench::compareToFrame(
            screen.window(), Runs, [&](int run) { model->update(view(run % 2 ? base : oneChanged)); },
            [&](int) { model->resetRows(model->rows()); });
        QVERIFY2(t.idle >= 0, "a frame did not come");
        QVERIFY2(report(what, list, t), "one changed entry over its bound");
    }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    QQmlEngine *m_engine = nullptr;
};

QTEST_MAIN(BenchQueue)
#include "bench_queue.moc"
