// A bath-assistance list of 300 entries refreshed with one entry changed: in place (only that row
// signals) against a reset of the same rows.

#include "modules/module4/QueueModels.h"

#include "MedianTime.h"

#include "dto/queues/BathQueueRecords.h"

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

QList<BathQueueDto *> view(const std::vector<std::unique_ptr<BathQueueDto>> &entries)
{
    QList<BathQueueDto *> out;
    for (const auto &e : entries)
        out.append(e.get());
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
};

QTEST_GUILESS_MAIN(BenchQueue)
#include "bench_queue.moc"
