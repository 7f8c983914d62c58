// The item grid's hot paths: ItemModel::update of 1,000 tiles in place and with another count,
// against building the 1,000 rows alone; and one name-code search keystroke through Module2Vm
// against the local venue (request, reply mapping and the grid update).

#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"

#include "MedianTime.h"
#include "VenueClient.h"
#include "VenueServer.h"

#include "app/MainClass.h"
#include "dto/orders/ItemRecords.h"
#include "net/GlobalConfig.h"

#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Items = 1000;

std::vector<std::unique_ptr<ItemDto>> makeItems(int count, int variant)
{
    std::vector<std::unique_ptr<ItemDto>> out;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ItemDto>();
        item->setCode(QStringLiteral("%1-%2").arg(variant).arg(i));
        item->setName(QStringLiteral("商品%1").arg(i));
        item->setPrice(10 + i % 50 + variant);
        item->setUnit(QStringLiteral("份"));
        item->setItemType(QStringLiteral("T%1").arg(variant));
        item->setDepartments(Array<QString>{QStringLiteral("D02"), QStringLiteral("D04")});
        if (i % 3 == 0)
            item->setImg(QStringLiteral("http://127.0.0.1/img/%1.png").arg(i));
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
    void gridUpdates();
    void searchKeystroke();
};

void BenchItems::gridUpdates()
{
    const auto a = makeItems(Items, 1);
    const auto b = makeItems(Items, 2);
    const auto shorter = makeItems(Items - 1, 3);
    const QList<ItemDto *> listA = view(a), listB = view(b), listShort = view(shorter);

    const double rows = bench::medianMicros(31, [&] {
        QVector<item_struct> built;
        built.reserve(Items);
        for (const ItemDto *item : listA)
            built.append(ItemModel::fromDto(*item));
    });
    ItemModel model;
    model.update(listA);
    int flip = 0;
    const double inPlace = bench::medianMicros(31, [&] { model.update(++flip % 2 ? listB : listA); });
    const double reset = bench::medianMicros(31, [&] { model.update(++flip % 2 ? listShort : listA); });
    std::printf("ItemModel, %d tiles: rows alone %.0f us, in place (every tile changed) %.0f us, "
                "another count (reset) %.0f us\n",
                Items, rows, inPlace, reset);
    QVERIFY(inPlace < 50000);   // a few milliseconds; generous on a loaded machine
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
