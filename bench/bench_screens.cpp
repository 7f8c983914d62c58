// Each function screen against the local venue, as the main page opens it: the operator's login
// for the function, then the screen pushed on a page stack in a shown window (offscreen, software
// renderer). Timed from the push to the first frame rendered after the screen's first load (the
// requests it makes on opening, one after another; the screens' own pause before it is set to 0),
// and split into the request time (each
// exchange as the request road logs it, from sending to the reply), the wait (the screen shown and
// idle until its first request: its own timer or refresh tick) and the rest: QML creation, reply
// mapping, model fill and the frames. Three rounds; the table gives the medians.

#include "ProgramQmlTypes.h"
#include "ScreenFrames.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "net/ApiCall.h"
#include "net/ApiRes.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr double kRestTargetMs = 100;
// The first load's first request starts within kFirstStepMs of the push (a page's first step runs
// from a timer, the room board's from its refresh tick); each further one within kChainGapMs of
// the end of the one before it; a later one is a refresh.
constexpr double kFirstStepMs = 600;
constexpr double kChainGapMs = 100;

struct Screen
{
    const char *function;
    const char *url;
    bool staffProps;   // the screen takes the operator's staff number and id
    bool queueProps;   // the queue screens' login fields
    const char *cardNo = nullptr;   // consumption entry for a guest's card, as the queue screens open it
    const char *loginFor = nullptr; // the login's function when the venue's menu does not offer this one
};

const Screen kScreens[] = {
    {"ROOMINFO_CTRL", "Module1/Module1.qml", false, false},
    {"CONSUME_CTRL", "Module2/Module2.qml", false, false, "0041"},
    {"DEPART_STOCK", "Module2/StockQry.qml", false, false},
    {"STAFF_QTZ_CTRL", "Module3/Module3.qml", true, false},
    {"HELP_BASH_WAIT", "Module4/Module4.qml", false, true},
    {"SYS_CTRL", "Module5/Module5.qml", false, false},
    {"NO_ITEM_SERVER", "Module6/Module6.qml", true, false, nullptr, "ROOMINFO_CTRL"},
    {"SELF_ORDER", "Module7/Module7.qml", false, false, nullptr, "ROOMINFO_CTRL"},
    {"WX_CARD_BIND", "Module8/Module8.qml", false, false},
    {"CALL_V5_QUEUE", "Module9/Module9.qml", false, true},
};

QElapsedTimer g_clock;

double nowMs()
{
    return g_clock.nsecsElapsed() / 1e6;
}

// The request road logs each exchange as "<date time>(<elapsed ms>)\r\n<url>…" right after the
// reply arrived.
struct Exchange
{
    double end = 0;
    double elapsed = 0;
    QString url;
};
std::vector<Exchange> g_exchanges;
QtMessageHandler g_previous = nullptr;

void recordExchanges(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression exchange(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\((\\d+)\\)\r\n([^\r\n?&]*)"));
    if (type == QtDebugMsg) {
        const QRegularExpressionMatch m = exchange.match(message);
        if (m.hasMatch()) {
            g_exchanges.push_back({nowMs(), m.captured(1).toDouble(), m.captured(2)});
            return;
        }
        return;   // the rest of the program's debug lines would only slow the figures down
    }
    if (g_previous)
        g_previous(type, context, message);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

struct Figures
{
    double total = 0;
    double requests = 0;
    double waiting = 0;   // shown and idle until the first request: the screen's own timer or tick
    int count = 0;
    double rest() const { return total - requests - waiting; }
};

} // namespace

class BenchScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void screens();

private:
    // Opens the screen, waits for its first load and the frame after it, and closes it again.
    bool open(const Screen &screen, Figures *figures);

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_stack;
    std::vector<double> m_frames;
};

void BenchScreens::initTestCase()
{
    g_clock.start();
    orvtest::registerProgramQmlTypes();
    // The screens load the vendor libraries and the printer-list module from beside the program,
    // not from beside this benchmark.
    qputenv("ORVANE_VENDOR_LIB_DIR", QByteArrayLiteral(ORVANE_PROGRAM_DIR));

    QVERIFY2(m_venue.start(), orvtest::lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    // The screens wait GlobalConfig.initDelyTime before their first load, on purpose; the bench
    // times the work, not that pause.
    GlobalConfig::getInstance()->setInitDelyTime(0);
    // The self-service screen lists this terminal's entries: record one (card 0041, checked in), so
    // that its first load changes what it shows; an empty list draws no new frame, and the next
    // one would be its clock's, a second later.
    {
        QVERIFY2(m_terminal->loginByCard(QStringLiteral("0002"), QStringLiteral("ROOMINFO_CTRL")),
                 qPrintable(m_terminal->failure()));
        const orv::ResultPtr<ApiRes> entry(
            Baa01Service::getInstance()->selfInput(QJsonObject{{QStringLiteral("id"), QStringLiteral("SF3A100029")}}));
        QVERIFY2(entry && entry->code() == QLatin1String("200"), entry ? qPrintable(entry->code() + entry->msg()) : "no reply");
    }

    m_engine = new QQmlEngine(this);
    orvtest::prepareAppEngine(m_engine);
    QString error;
    m_stack = bench::makeStackHost(m_engine, &error);
    QVERIFY2(m_stack, qPrintable(error));
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1280, 800);
    m_stack->setParentItem(m_window->contentItem());
    connect(m_window.get(), &QQuickWindow::frameSwapped, this, [this] { m_frames.push_back(nowMs()); },
            Qt::DirectConnection);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    g_previous = qInstallMessageHandler(recordExchanges);
}

void BenchScreens::cleanupTestCase()
{
    qInstallMessageHandler(g_previous);
    m_stack.reset();
    m_window.reset();
}

bool BenchScreens::open(const Screen &screen, Figures *figures)
{
    if (!m_terminal->loginByCard(QStringLiteral("0002"), QLatin1String(screen.loginFor ? screen.loginFor : screen.function))) {
        qWarning("%s: the login was refused: %s", screen.function, qPrintable(m_terminal->failure()));
        return false;
    }
    QTest::qWait(300);   // the login's own refreshes are over
    QVariantMap props;
    // the venue's staff ids are the staff numbers
    const QString staffNo = QStringLiteral("0002");
    const QString staffId = staffNo;
    if (screen.staffProps)
        props = {{"staffNo", staffNo}, {"staffId", staffId}};
    if (screen.queueProps)
        props = {{"staffNo", staffNo}, {"staffPwd", QString()}, {"staffUid", QString()}, {"staffId", staffId}};
    if (screen.cardNo)
        props = {{"cardNo", QLatin1String(screen.cardNo)}};

    g_exchanges.clear();
    m_frames.clear();
    const double start = nowMs();
    QVariant opened;
    QMetaObject::invokeMethod(m_stack.get(), "open", Q_RETURN_ARG(QVariant, opened),
                              Q_ARG(QVariant, QStringLiteral("qrc:/qml/%1").arg(QLatin1String(screen.url))),
                              Q_ARG(QVariant, props));
    const double pushed = nowMs();
    if (!opened.value<QQuickItem *>()) {
        qWarning("%s: the screen did not open", screen.function);
        return false;
    }
    // the first load: requests chained from the push on; then quiet for a while
    QElapsedTimer wait;
    wait.start();
    double lastEnd = pushed;
    size_t chained = 0;
    while (wait.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (chained < g_exchanges.size()) {
            const Exchange &e = g_exchanges[chained];
            if (e.end - e.elapsed > lastEnd + (chained == 0 ? kFirstStepMs : kChainGapMs))
                break;
            lastEnd = std::max(lastEnd, e.end);
            ++chained;
        }
        const bool framed = std::any_of(m_frames.begin(), m_frames.end(), [&](double f) { return f > lastEnd; });
        if (framed && nowMs() - lastEnd > kFirstStepMs + 100)
            break;
    }
    const auto frame = std::find_if(m_frames.begin(), m_frames.end(), [&](double f) { return f > lastEnd; });
    if (frame == m_frames.end()) {
        qWarning("%s: no frame after the first load", screen.function);
        return false;
    }
    figures->total = *frame - start;
    figures->count = int(chained);
    if (chained > 0) {
        const double firstStart = g_exchanges[0].end - g_exchanges[0].elapsed;
        const auto shown = std::find_if(m_frames.begin(), m_frames.end(), [&](double f) { return f > pushed; });
        if (shown != m_frames.end() && *shown < firstStart)
            figures->waiting = firstStart - *shown;
    }
    for (size_t i = 0; i < chained; ++i)
        figures->requests += g_exchanges[i].elapsed;
    QMetaObject::invokeMethod(m_stack.get(), "close");
    QTest::qWait(50);
    return true;
}

void BenchScreens::screens()
{
    struct Row
    {
        std::vector<double> total, requests, waiting, rest;
        int count = 0;
        bool ok = true;
    };
    std::vector<Row> rows(std::size(kScreens));
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < std::size(kScreens); ++i) {
            Figures f;
            if (!open(kScreens[i], &f)) {
                rows[i].ok = false;
                continue;
            }
            rows[i].total.push_back(f.total);
            rows[i].requests.push_back(f.requests);
            rows[i].waiting.push_back(f.waiting);
            rows[i].rest.push_back(f.rest());
            rows[i].count = f.count;
        }
    }

    std::printf("\nFunction screens against the local venue, push to the first frame with the first data "
                "(median of %d, ms; target: the rest under %.0f):\n",
                kRounds, kRestTargetMs);
    std::printf("  %-16s %-22s %9s %9s %9s %9s %9s\n", "function", "screen", "requests", "req. ms", "wait ms",
                "rest ms", "total ms");
    QStringList over;
    for (size_t i = 0; i < std::size(kScreens); ++i) {
        const Row &r = rows[i];
        if (!r.ok || r.total.empty()) {
            std::printf("  %-16s %-22s   (did not open)\n", kScreens[i].function, kScreens[i].url);
            over << QLatin1String(kScreens[i].function);
            continue;
        }
        const double rest = median(r.rest);
        std::printf("  %-16s %-22s %9d %9.1f %9.1f %9.1f %9.1f%s\n", kScreens[i].function, kScreens[i].url, r.count,
                    median(r.requests), median(r.waiting), rest, median(r.total), rest < kRestTargetMs ? "" : "  over");
        if (rest >= kRestTargetMs)
            over << QLatin1String(kScreens[i].function);
    }
    std::fflush(stdout);
    QVERIFY2(over.isEmpty(), qPrintable(QStringLiteral("over the target or not opened: ") + over.join(", ")));
}

QTEST_MAIN(BenchScreens)
#include "bench_screens.moc"
