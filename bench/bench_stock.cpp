// A stock result of 20 departments with 500 lines each: the models built from it (one reset per
// model) against copying the lines alone, and the stock page's first frame after the result
// arrives, with the number of line delegates the page made for it.

#include "modules/module2/StockModels.h"
#include "modules/module2/StockQryVm.h"

#include "AppQmlTypes.h"
#include "MedianTime.h"

#include "dto/orders/StockSalesRecords.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Departs = 20;
constexpr int Lines = 500;

std::vector<std::unique_ptr<DepartStockDto>> makeResult()
{
    std::vector<std::unique_ptr<DepartStockDto>> out;
    for (int d = 0; d < Departs; ++d) {
        auto depart = std::make_unique<DepartStockDto>();
        depart->setDepartNo(QStringLiteral("D%1").arg(d));
        depart->setDepartName(QStringLiteral("部门%1").arg(d));
        Array<DepartStockItemDto *> lines;
        for (int i = 0; i < Lines; ++i) {
            auto *line = new DepartStockItemDto;
            line->setCode(QStringLiteral("%1-%2").arg(d).arg(i));
            line->setName(QStringLiteral("商品%1").arg(i));
            line->setNum(i % 17 - 3);
            line->setAmount(QStringLiteral("%1.00").arg(i));
            line->setUnit(QStringLiteral("瓶"));
            lines.append(line);
        }
        depart->setList(lines);
        out.push_back(std::move(depart));
    }
    return out;
}

QList<DepartStockDto *> view(const std::vector<std::unique_ptr<DepartStockDto>> &departs)
{
    QList<DepartStockDto *> out;
    for (const auto &d : departs)
        out.append(d.get());
    return out;
}

int lineDelegates(QObject *root)
{
    int n = 0;
    for (const QQuickItem *item : root->findChildren<QQuickItem *>()) {
        if (item->objectName().startsWith(QLatin1String("stockLine_")))
            ++n;
    }
    return n;
}

} // namespace

class BenchStock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { orvtest::registerAppQmlTypes(); }
    void modelBuild();
    void firstFrame();
};

void BenchStock::modelBuild()
{
    const auto result = makeResult();
    const QList<DepartStockDto *> list = view(result);
    const double copies = bench::medianMicros(11, [&] {
        for (const DepartStockDto *d : list) {
            for (const DepartStockItemDto *line : d->list())
                delete new DepartStockItemDto(line);
        }
    });
    DepartStockModel model;
    StockLineModel lines;
    lines.setSource(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const double build = bench::medianMicros(11, [&] { model.update(list); });
    QCOMPARE(resets.size(), 11);   // one reset per update
    QCOMPARE(model.totalCount(), Departs * Lines);
    QCOMPARE(lines.count(), Departs * (Lines + 1));
    std::printf("stock models, %d departments x %d lines: built %.1f ms (line copies alone %.1f ms)\n", Departs,
                Lines, build / 1000.0, copies / 1000.0);
}

void BenchStock::firstFrame()
{
    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    QQuickView window(&engine, nullptr);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(1280, 800);
    window.setSource(QUrl(QStringLiteral("qrc:/qml/Module2/StockQry.qml")));
    QVERIFY2(window.rootObject(), "the stock page did not load");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *vm = window.rootObject()->property("vm").value<StockQryVm *>();
    QVERIFY(vm);

    const auto result = makeResult();
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    vm->pStockModel()->update(view(result));
    QVERIFY(frames.wait(30000));
    const double firstFrame = timer.nsecsElapsed() / 1e6;
    const int made = lineDelegates(window.rootObject());
    std::printf("stock page, %d lines: first frame after the result %.1f ms, %d line delegates made\n",
                Departs * Lines, firstFrame, made);
    QVERIFY(made < 100);   // only what the list shows, not every line

    // Scrolling to the end makes delegates for what comes into view, not for what lies between.
    auto *list = window.rootObject()->findChild<QQuickItem *>(QStringLiteral("stockList"));
    QVERIFY(list);
    timer.restart();
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QVERIFY(frames.wait(30000));
    std::printf("scrolled to the end: next frame %.1f ms, %d line delegates alive\n", timer.nsecsElapsed() / 1e6,
                lineDelegates(window.rootObject()));
}

QTEST_MAIN(BenchStock)
#include "bench_stock.moc"
