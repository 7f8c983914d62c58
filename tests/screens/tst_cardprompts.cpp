// Every hand-card prompt, touched in the program's own window against the local venue at 1024 by 768
// and 1920 by 1080, with a hand-card reader (our stand-in library, cards laid on it through its
// control file as scripts/swipe --hand does): a card the venue does not know is asked for again; a
// staff card swiped meanwhile on the staff-card reader is refused with a word and the pad stays open
// (nothing beneath takes it); the guest's card read on the hand-card reader loads.
//   tst_cardprompts prompts:"clock start, 1024x768"
#include "ItemFind.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"
#include "ScreenSteps.h"
#include "StandinFeed.h"
#include "ToastSpy.h"

#include "app/MainClass.h"
#include "devices/HandCardDevice.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/PickListModels.h"
#include "net/GlobalConfig.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::shownNamed;
using orvtest::waitFor;

namespace {

const QString kUnknownChip = QStringLiteral("3A1FFFFF");   // no card of the venue
const QString kStaffCard = QStringLiteral("5A3C9E71");
const QString kRefused = QStringLiteral("这是员工卡，请刷手牌");

// Whether the dialog whose root item is `dialog` has closed (it may go with it).
std::function<bool()> closed(QQuickItem *dialog)
{
    return [guard = QPointer<QQuickItem>(dialog)] { return !guard || !orvtest::dialogShown(guard); };
}

// Where a prompt is asked: the control a person touches, the card whose chip is read there, and
// whether that card has loaded; or the question that says where the card is (answered yes).
struct Prompt
{
    QPointer<QQuickItem> control;
    QString chip;
    std::function<bool()> loaded;
    QString says;
};

// Answers the confirmation that opens from now on (its 确定), keeping what it said.
class ConfirmAnswer
{
public:
    ConfirmAnswer()
    {
        m_poll.setInterval(50);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QQuickWindow *w : orvtest::shownWindows()) {
                QQuickItem *label = orvtest::findItem(w->contentItem(), QStringLiteral("contentLabel"));
                QQuickItem *yes = orvtest::findItem(w->contentItem(), QStringLiteral("confirmButton"));
                if ((w->flags() & Qt::WindowType_Mask) != Qt::Dialog || !label || !yes || !yes->isVisible())
                    continue;
                m_poll.stop();
                m_said = label->property("text").toString();
                QTest::qWait(200);   // its first frame
                orvtest::tap(yes);
                return;
            }
        });
        m_poll.start();
    }
    QString said() const { return m_said; }

private:
    QTimer m_poll;
    QString m_said;
};

}   // namespace

class TestCardPrompts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void prompts_data();
    void prompts();

private:
    // The prompt `name` reached on its screen; `run` goes on inside the dialog the room page sits in.
    bool reach(const QString &name, const std::function<void(const Prompt &)> &run);
    // The room's dialog from its tile on the board, then the page of its menu entry `action`.
    bool atRoomPage(const QString &roomNo, const QString &action, const QString &pageName,
                    const std::function<void(QQuickItem *page)> &inside);
    // The prompt touched, an unknown chip read, the prompt asked again, a staff card refused there,
    // then the guest's card read and loaded.
    void readOn(const Prompt &prompt);

    // A card laid on the hand-card reader, read by its next poll.
    void tapHandCard(const QString &chip) const { orvtest::queueControlLine(m_run.path(), QStringLiteral("handcard"), chip); }

    QTemporaryDir m_run;   // the stand-ins' control files
    orvtest::ScreenFixture m_fx;
};

void TestCardPrompts::initTestCase()
{
    qputenv("ORVANE_RUN_DIR", QFile::encodeName(m_run.path()));
    qputenv("ORVANE_VENDOR_LIB_DIR", QByteArrayLiteral(ORVANE_STANDIN_BIN_DIR));
    QVERIFY2(m_fx.start(), qPrintable(m_fx.error()));
    // the venue's lock type "2": the wristband reader of that family, polling our stand-in
    MainClass::getInstance()->useHandDevice(HandCardDevice::initDevice(QStringLiteral("2")));
    QVERIFY(MainClass::getInstance()->hasHandDevice());
}

void TestCardPrompts::init()
{
    QFETCH(QSize, size);
    m_fx.program->resize(size);
    QVERIFY(m_fx.program->settle());
    GlobalConfig::getInstance()->isHandCardDevice = 1;
}

void TestCardPrompts::cleanup()
{
    GlobalConfig::getInstance()->isHandCardDevice = 0;
    m_fx.program->backToMenu();
}

void TestCardPrompts::prompts_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QSize>("size");
    for (const char *prompt : {"clock start", "end page", "room board search", "room add cards"}) {
        for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)})
            QTest::addRow("%s, %dx%d", prompt, size.width(), size.height()) << QString::fromLatin1(prompt) << size;
    }
}

void TestCardPrompts::prompts()
{
    QFETCH(QString, prompt);
    bool ran = false;
    QVERIFY2(reach(prompt, [&](const Prompt &at) {
                 readOn(at);
                 ran = true;
             }),
             qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QVERIFY(ran);
}

void TestCardPrompts::readOn(const Prompt &prompt)
{
    QVERIFY(prompt.control);
    MainClass *main = MainClass::getInstance();
    orvtest::ToastSpy toasts;
    std::unique_ptr<ConfirmAnswer> confirm;
    if (!prompt.says.isEmpty())
        confirm = std::make_unique<ConfirmAnswer>();
    // the pad asked again opens by itself a step after the failure: it is acted on from inside
    // its own wait as the first one is
    QVERIFY2(orvtest::whileDialogsOpen(
                 m_fx.program->window(), [&] { orvtest::tap(prompt.control); },
                 {[&](QQuickItem *pad) {
                      tapHandCard(kUnknownChip);
                      QVERIFY2(waitFor("the unknown card read", closed(pad)), lastWait());
                  },
                  [&](QQuickItem *pad) {
                      QVERIFY(!prompt.loaded());
                      main->readStaffCard(kStaffCard);
                      QVERIFY2(waitFor("the staff card refused", [&] { return toasts.texts().contains(kRefused); }),
                               qPrintable(toasts.texts().join('|')));
                      QVERIFY2(orvtest::dialogShown(pad), "the staff card closed the pad");
                      tapHandCard(prompt.chip);
                      QVERIFY2(waitFor("the card read", closed(pad)), lastWait());
                  }}),
             "no card pad at the touch, or the card was not asked for again");
    if (confirm)
        QVERIFY2(waitFor("the card's rooms said", [&] { return confirm->said() == prompt.says; }),
                 qPrintable(confirm->said()));
    else
        QVERIFY2(waitFor("the card loaded", prompt.loaded), lastWait());
}

bool TestCardPrompts::reach(const QString &name, const std::function<void(const Prompt &)> &run)
{
    if (name == QLatin1String("clock start")) {
        QQuickItem *screen = m_fx.open(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("806"));
        QQuickItem *page = screen ? shownNamed(screen, QStringLiteral("upServerPage")) : nullptr;
        if (!page)
            return false;
        QObject *vm = page->property("upVm").value<QObject *>();
        run({shownNamed(page, QStringLiteral("cardField")), QStringLiteral("3A10001F"),
             [vm] { return vm->property("cardNo").toString() == QLatin1String("0031"); }, QString()});
        return true;
    }
    if (name == QLatin1String("end page")) {
        QQuickItem *screen = orvtest::servingEndScreen(m_fx, QStringLiteral("809"));
        QQuickItem *page = screen ? shownNamed(screen, QStringLiteral("endServerPage")) : nullptr;
        if (!page)
            return false;
        QObject *vm = page->property("endVm").value<QObject *>();
        run({shownNamed(page, QStringLiteral("cardField")), QStringLiteral("3A10001F"),
             [vm] { return vm->property("cardNo").toString() == QLatin1String("0031"); }, QString()});
        return true;
    }
    if (name == QLatin1String("room board search")) {
        QQuickItem *board = m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
        if (!board)
            return false;
        // card 0011 is in room 301: the board says so
        run({shownNamed(board, QStringLiteral("cardSearchButton")), QStringLiteral("3A10000B"),
             [] { return false; }, QStringLiteral("[0011]手牌在【301,】")});
        return true;
    }
    // 加手牌 on room 301: card 0041 joins the cards to add
    return atRoomPage(QStringLiteral("301"), QStringLiteral("ADD_CARD"), QStringLiteral("RoomAddCardsPage"),
                      [&](QQuickItem *page) {
                          auto *cards = page->property("vm").value<QObject *>()->property("pNewCardModel").value<CardListModel *>();
                          run({shownNamed(page, QStringLiteral("cardEntryButton")), QStringLiteral("3A100029"),
                               [cards] { return cards && cards->rowCount() == 1 && cards->getAll().first().cardNo == QLatin1String("0041"); },
                               QString()});
                      });
}

bool TestCardPrompts::atRoomPage(const QString &roomNo, const QString &action, const QString &pageName,
                                 const std::function<void(QQuickItem *page)> &inside)
{
    QQuickItem *board = m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    auto *vm = board ? qobject_cast<Module1Vm *>(board->property("vm").value<QObject *>()) : nullptr;
    QQuickItem *grid = board ? shownNamed(board, QStringLiteral("roomGrid")) : nullptr;
    int row = -1;
    if (!vm || !grid || !waitFor("the room on the board", [&] {
            const int role = vm->pRoomModel()->roleNames().key("roomNo");
            for (int i = 0; i < vm->pRoomModel()->rowCount(); ++i)
                row = vm->pRoomModel()->index(i, 0).data(role).toString() == roomNo ? i : row;
            return row >= 0;
        }))
        return false;
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    QQuickItem *tile = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
    if (!tile)
        return false;
    bool ran = false;
    const bool opened = orvtest::whileDialogOpen(
        m_fx.program->window(), [&] { orvtest::tap(tile); },
        [&](QQuickItem *dialog) {
            if (QQuickItem *menu = shownNamed(dialog, QStringLiteral("menuGrid")))
                QMetaObject::invokeMethod(menu, "forceLayout");
            orvtest::tap(shownNamed(dialog, QStringLiteral("menu_") + action));
            QQuickItem *page = nullptr;
            if (!waitFor(QStringLiteral("the page ") + pageName, [&] {
                    page = orvtest::findItem(dialog, pageName);
                    return page && page->isVisible() && page->property("ready").toBool();
                }))
                return;
            ran = true;
            inside(page);
        },
        120000);
    return opened && ran;
}

QTEST_MAIN(TestCardPrompts)
#include "tst_cardprompts.moc"
