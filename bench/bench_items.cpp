// The item grid as the operator sees it: the consumption screen, logged in at the local venue,
// with 1,000 tiles in its real grid; one tile changed, refreshed in place, against a reset of the
// same rows, each to the next rendered frame, with an idle frame for scale (bounds: at most 4 ms
// over an idle frame and under a fifth of the reset). Each of the three starts from a window with
// no frame pending, so each waits the same for its frame and the costs over idle compare. Then one name-code search keystroke through
// Module2Vm against the venue (request, reply mapping and the grid update).

#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"

#include "AppQmlTypes.h"
#include "LocalVenue.h"
#include "MedianTime.h"
#include "ScreenFrames.h"
#include "VenueClient.h"
#include "VenueServer.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "dto/orders/ItemRecords.h"
#include "net/GlobalConfig.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Items = 1000;
constexpr int Runs = 15;
constexpr double OverIdleMs = 4;
constexpr int ChangedTile = 40;   // in view on the first screenful

// Every third tile has a picture: small files of their own in `pictures`, as the item images a
// venue serves would be once fetched.
void writePictures(const QDir &pictures, int count)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int i = 0; i < count; i += 3) {
        picture.fill(QColor::fromHsv(i % 360, 120, 230));
        picture.save(pictures.filePath(QStringLiteral("%1.png").arg(i)));
    }
}

// `changed`: the one tile whose price differs (-1: none).
std::vector<std::unique_ptr<ItemDto>> makeItems(const QDir &pictures, int count, int variant, int changed = -1)
{
    std::vector<std::unique_ptr<ItemDto>> out;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ItemDto>();
        item->setCode(QStringLiteral("%1-%2").arg(variant).arg(i));
        item->setName(QStringLiteral("商品%1").arg(i));
        item->setPrice(10 + i % 50 + variant + (i == changed ? 1 : 0));
        item->setUnit(QStringLiteral("份"));
        item->setItemType(QStringLiteral("T%1").arg(variant));
        item->setDepartments(Array<QString>{QStringLiteral("D02"), QStringLiteral("D04")});
        if (i % 3 == 0)
            item->setImg(QUrl::fromLocalFile(pictures.filePath(QStringLiteral("%1.png").arg(i))).toString());
        out.push_back(std::move(item));
    }
    return out;
}

QList<ItemDto *> view(const std::vector<std::unique_ptr<ItemDto>> &items)
{
    QList<ItemDto *> out;
    for (const auto &i : items)
        out.append(i.get());
    return out;
}

} // namespace

class BenchItems : public QObject
{
    Q_OBJECT

private slots:
    void gridToFrame();
    void searchKeystroke();
};

void BenchItems::gridToFrame()
{
    orvtest::registerAppQmlTypes();
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(QStringLiteral("0002"), QStringLiteral("CONSUME_CTRL")),
             qPrintable(terminal.failure()));
    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    // for a guest's card, as the queue screens open it: no card dialog
    bench::ScreenWindow screen(&engine, QStringLiteral("qrc:/qml/Module2/Module2.qml"), {{"cardNo", "0041"}});
    QVERIFY2(screen.page(), qPrintable(screen.error()));
    auto *vm = screen.page()->property("vm").value<Module2Vm *>();
    QVERIFY(vm);
    QVERIFY2(orvtest::waitFor("the first load", [&] { return vm->itemList()->rowCount() > 0; }), orvtest::lastWait());
    QTest::qWait(300);
    auto *grid = bench::findItem(screen.page(), QStringLiteral("itemGrid"));
    QVERIFY(grid);

    QTemporaryDir pictureDir;
    QVERIFY(pictureDir.isValid());
    const QDir pictures(pictureDir.path());
    writePictures(pictures, Items);
    const auto base = makeItems(pictures, Items, 1);
    const auto oneChanged = makeItems(pictures, Items, 1, ChangedTile);
    const QList<ItemDto *> listBase = view(base), listChanged = view(oneChanged);
    ItemModel *model = vm->itemList();
    model->update(listBase);
    QTest::qWait(100);
    QCOMPARE(grid->property("count").toInt(), Items);
    {   // the changed tile is one the operator sees
        QVERIFY(bench::shownInView(grid, bench::findItem(grid, QStringLiteral("itemTile_%1").arg(ChangedTile))));
    }
    {   // the refresh tells the grid about the changed tile alone
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        model->update(listChanged);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(resets.count(), 0);
        model->update(listBase);
    }
    // idle, one tile changed in place and a reset of the same rows, each from a quiet window
    const bench::InPlaceVsReset t = bench::compareToFrame(
        screen.window(), Runs, [&](int run) { model->update(run % 2 ? listBase : listChanged); },
        [&](int) { model->resetRows(model->rows()); });
    QVERIFY2(t.idle >= 0, "a frame did not come");
    // the model's own share: the same in-place update without a frame
    int flip = 0;
    const double modelOnly = bench::medianMicros(Runs, [&] { model->update(++flip % 2 ? listChanged : listBase); }) / 1000.0;
    std::printf("item grid, in place, the model update alone: %.2f ms\n", modelOnly);
    std::printf("item grid, %d tiles, %d delegates shown; median of %d to the next frame: idle %.2f ms, "
                "one changed in place %.2f ms (+%.2f over idle), reset %.2f ms (+%.2f); over idle, in place / reset %.2f\n",
                Items, bench::delegatesShown(grid), Runs, t.idle, t.inPlace, t.inPlace - t.idle, t.reset,
                t.reset - t.idle, (t.inPlace - t.idle) / (t.reset - t.idle));
    std::fflush(stdout);
    QVERIFY2(t.inPlace - t.idle <= OverIdleMs, "one changed tile costs more than 4 ms over an idle frame");
    // the cost of each is what it adds to an idle frame
    QVERIFY2(t.inPlace - t.idle < (t.reset - t.idle) / 5, "one changed tile costs a fifth of a reset or more");
}

void BenchItems::searchKeystroke()
{
    venue::VenueServer server;
    QString error;
    QVERIFY2(server.loadSeed(QStringLiteral(ORVANE_SOURCE_DIR "/tools/venue/venue.json"), &error), qPrintable(error));
    QVERIFY2(server.start(0, -1, &error), qPrintable(error));
    venuetest::VenueClient client(server.apiPort(), QStringLiteral("ORVDEMO0001"), QStringLiteral("PAD01"),
                                  QStringLiteral("c41e8a7d2b9f4e06a5d3c8b17f2e9a40"));
    client.login({{QStringLiteral("cardUid"), QStringLiteral("5A3C9E72")}});

    GlobalConfig *config = GlobalConfig::getInstance();
    QVERIFY(config->initLibcurl());
    config->setApiUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(server.apiPort()));
    config->setAppid(QStringLiteral("ORVDEMO0001"));
    config->setDeviceNo(QStringLiteral("PAD01"));
    config->setDeviceSecret(QStringLiteral("c41e8a7d2b9f4e06a5d3c8b17f2e9a40"));
    config->setToken(client.token);
    config->setSecret(client.secret);
    config->setOperCode(client.operCode);
    MainClass::getInstance();

    Module2Vm vm;
    const char *keys[] = {"KL", "NM", "GP"};
    int n = 0;
    const double keystroke = bench::medianMicros(21, [&] { vm.queryPlu(QLatin1String(keys[n++ % 3])); });
    QVERIFY(vm.itemList()->rowCount() > 0);
    std::printf("name-code search keystroke against the local venue: %.1f ms\n", keystroke / 1000.0);
    QVERIFY(keystroke < 100000);
}

QTEST_MAIN(BenchItems)
#include "bench_items.moc"
