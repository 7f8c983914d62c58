// A bath-assistance list of 300 entries refreshed with one entry changed: in place (only that row
// signals) against a reset of the same rows; the same for 300 technicians of the RuvaZ5 desk.

#include "modules/module4/QueueModels.h"
#include "modules/module9/QueueV5Models.h"

#include "MedianTime.h"

#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Entries = 300;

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

} // namespace

class BenchQueue : public QObject
{
    Q_OBJECT

private slots:
    void refreshInPlaceAgainstReset()
    {
        const auto base = makeEntries(-1);
        const auto oneChanged = makeEntries(150);
        QueneWaitModel inPlace;
        QueneWaitModel reset;
        int flip = 0;
        const double inPlaceUs = bench::medianMicros(201, [&] {
            inPlace.update(view(++flip % 2 ? oneChanged : base));
        });
        QVector<bath_queue_struct> rows = inPlace.rows();
        const double resetUs = bench::medianMicros(201, [&] { reset.resetRows(rows); });
        QSignalSpy changed(&inPlace, &QAbstractItemModel::dataChanged);
        inPlace.update(view(++flip % 2 ? oneChanged : base));
        QCOMPARE(changed.count(), 1);
        std::printf("bench_queue: 300 entries, one changed: in place %.1f us (1 row signalled), reset %.1f us\n",
                    inPlaceUs, resetUs);
    }

    void techniciansInPlaceAgainstReset()
    {
        const auto base = makeTechnicians(-1);
        const auto oneChanged = makeTechnicians(150);
        QueneStaffModel inPlace;
        QueneStaffModel reset;
        int flip = 0;
        const double inPlaceUs = bench::medianMicros(201, [&] {
            inPlace.update(view(++flip % 2 ? oneChanged : base));
        });
        QVector<call_v5_staff_struct> rows = inPlace.rows();
        const double resetUs = bench::medianMicros(201, [&] { reset.resetRows(rows); });
        QSignalSpy changed(&inPlace, &QAbstractItemModel::dataChanged);
        inPlace.update(view(++flip % 2 ? oneChanged : base));
        QCOMPARE(changed.count(), 1);
        std::printf("bench_queue: 300 technicians, one changed: in place %.1f us (1 row signalled), reset %.1f us\n",
                    inPlaceUs, resetUs);
    }
};

QTEST_GUILESS_MAIN(BenchQueue)
#include "bench_queue.moc"
