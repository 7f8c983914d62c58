// A stock result of 20 departments with 500 lines each: the models built from it (one reset per
// model) against copying the lines alone, and the stock page's first frame after the result
// arrives, with the delegates the list really made (counted under its content item): a screenful
// of 10,020 rows, and again a screenful after scrolling to the end.

#include "modules/module2/StockModels.h"
#include "modules/module2/StockQryVm.h"

#include "AppQmlTypes.h"
#include "MedianTime.h"

#include "dto/orders/StockSalesRecords.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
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

// The delegates a list view made and holds: the items under its content item (a delegate is no
// QObject child of the view, so findChildren would not see it). Its rows are line rows and
// department heads.
struct Delegates
{
    int alive = 0;
    int lines = 0;
};

Delegates delegatesOf(QQuickItem *list)
{
    Delegates d;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    if (!content)
        return d;
    for (const QQuickItem *item : content->childItems()) {
        if (!item->isVisible())   // parked for reuse, not shown
            continue;
        ++d.alive;
        if (item->objectName().startsWith(QLatin1String("stockLine_")))
            ++d.lines;
    }
    return d;
}

// Counts every delegate the view creates: each new item under its content item.
class CreationCounter : public QObject
{
public:
    explicit CreationCounter(QQuickItem *list)
    {
        auto *content = list->property("contentItem").value<QQuickItem *>();
        connect(content, &QQuickItem::childrenChanged, this, [this, content] {
            for (QQuickItem *item : content->childItems()) {
                if (!m_seen.contains(item)) {
                    m_seen.insert(item);
                    ++made;
                    connect(item, &QObject::destroyed, this, [this, item] { m_seen.remove(item); });
                }
            }
        });
    }
    int made = 0;

private:
    QSet<QQuickItem *> m_seen;
};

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

    auto *list = window.rootObject()->findChild<QQuickItem *>(QStringLiteral("stockList"));
    QVERIFY(list);
    CreationCounter created(list);
    const auto result = makeResult();
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    vm->pStockModel()->update(view(result));
    QVERIFY(frames.wait(30000));
    const double firstFrame = timer.nsecsElapsed() / 1e6;
    const Delegates first = delegatesOf(list);
    const int rows = list->property("count").toInt();
    QCOMPARE(rows, Departs * (Lines + 1));
    // A screenful: the rows that fit in the list's height (the shortest row is taken from what
    // was made), with the view's cache buffer above and below.
    double shortest = 1e9;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (const QQuickItem *item : content->childItems()) {
        if (item->isVisible() && item->height() > 0)
            shortest = std::min(shortest, item->height());
    }
    const double cacheBuffer = list->property("cacheBuffer").toDouble();
    const int screenful = int((list->height() + 2 * cacheBuffer) / shortest) + 2;
    std::printf("stock page, %d rows (%d lines): first frame after the result %.1f ms; %d delegates made, "
                "%d alive (%d lines); a screenful is at most %d rows\n",
                rows, Departs * Lines, firstFrame, created.made, first.alive, first.lines, screenful);
    QVERIFY2(first.lines > 0, "no line delegate was made: the count sees nothing");
    QVERIFY2(created.made <= screenful, "the first frame made more than a screenful");

    // Scrolling to the end makes delegates for what comes into view, not for what lies between.
    const int madeBefore = created.made;
    timer.restart();
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QVERIFY(frames.wait(30000));
    const double scrolled = timer.nsecsElapsed() / 1e6;
    const Delegates end = delegatesOf(list);
    std::printf("scrolled to the end: next frame %.1f ms, %d more delegates made, %d alive (%d lines)\n",
                scrolled, created.made - madeBefore, end.alive, end.lines);
    QVERIFY2(end.lines > 0, "no line delegate at the end");
    QVERIFY2(end.alive <= screenful, "more delegates alive than a screenful");
    QVERIFY2(created.made - madeBefore <= screenful, "the scroll made delegates for the rows between");
}

QTEST_MAIN(BenchStock)
#include "bench_stock.moc"
