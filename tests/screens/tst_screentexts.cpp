// Texts the program did not write are drawn as the literal text on every screen. The local venue
// serves markup in every name and remark: a bold tag and an image on a small HTTP server of this
// test. Each screen group is opened in the program's own window and filled from the venue; then
// every text shown that holds the markup must be drawn as plain text, and nothing may have been
// fetched from the image server.
//
// One test function per screen group, so that a group can be checked alone:
//   tst_screentexts board
// A failure names the QML file and the text item that draws the value as markup.
#include "DialogScript.h"
#include "ItemWalk.h"
#include "MarkedVenue.h"
#include "ScreenFixture.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

const QStringList kMarkupSigns{QStringLiteral("<b>"), QStringLiteral("<img")};

} // namespace

class TestScreenTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainPage();
    void board();
    void boardDetail();
    void consumption();
    void stock();
    void clock();
    void bathQueue();
    void v5Queue();
    void selfService();
    void binding();
    void settings();
    void sharedDialogs();

private:
    // Logs `staffNo` in for `login` and opens `code`'s screen; `pushed` runs on the screen at once.
    QQuickItem *open(const QString &code, const QString &staffNo, const QString &login = QString(),
                     const std::function<void(QQuickItem *)> &pushed = {});
    // Waits until a text under `root` shows the venue's markup, then checks every text under it.
    // `marked`: the screen shows a name or remark of the venue, so the markup must reach it.
    void check(QQuickItem *root, const QString &what, bool marked = true);
    void setAtVenue(const char *what, const QString &id, const QJsonObject &fields);

    orvtest::ImageServer m_images;
    orvtest::ScreenFixture m_fx;
    orvtest::LocalVenue &m_venue = m_fx.venue;
    orvtest::ProgramWindow *m_program = nullptr;
    QString m_marker;
};

void TestScreenTexts::initTestCase()
{
    QVERIFY(m_images.isListening());
    m_marker = m_images.marker();
    QVERIFY2(m_fx.start(orvtest::markedSeed(orvtest::LocalVenue::seed(), m_marker)), qPrintable(m_fx.error()));
    m_program = m_fx.program.get();
    // a remark on a vacant and on an open room, and on a guest's card, as scripts/venue sets them
    setAtVenue("room", QStringLiteral("103"), {{"remark", QStringLiteral("RM") + m_marker}});
    setAtVenue("room", QStringLiteral("101"), {{"remark", QStringLiteral("RM") + m_marker}});
    setAtVenue("card", QStringLiteral("0001"), {{"remark", QStringLiteral("CR") + m_marker}});
}

void TestScreenTexts::init()
{
    m_images.forget();
}

void TestScreenTexts::cleanup()
{
    if (m_program)
        m_program->backToMenu();
}

void TestScreenTexts::setAtVenue(const char *what, const QString &id, const QJsonObject &fields)
{
    const QJsonObject set = m_venue.control(
        "POST", QStringLiteral("set"), {{"what", QLatin1String(what)}, {"id", id}, {"fields", fields}});
    QVERIFY2(!set.isEmpty() && !set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
}

QQuickItem *TestScreenTexts::open(const QString &code, const QString &staffNo, const QString &login,
                                  const std::function<void(QQuickItem *)> &pushed)
{
    QQuickItem *screen = m_fx.open(code, staffNo, login, pushed);
    if (!screen)
        qWarning("%s", qPrintable(m_fx.error()));
    return screen;
}

void TestScreenTexts::check(QQuickItem *root, const QString &what, bool marked)
{
    if (marked) {
        QVERIFY2(waitFor(QStringLiteral("the venue's markup on ") + what,
                         [&] { return !orvtest::textsHolding(root, m_marker).isEmpty(); }, 30000),
                 lastWait());
    } else {
        QTest::qWait(orvtest::scaledLimit(1500));   // what it shows from the venue is loaded
    }
    QTest::qWait(500);   // an image a text asked for is on its way
    const QList<orvtest::Finding> found = orvtest::markupDrawn(root, kMarkupSigns);
    QStringList files;
    for (const orvtest::Finding &f : found) {
        qInfo("%s: drawn as markup: %s", qPrintable(what), qPrintable(f.where));
        if (!files.contains(f.file))
            files << f.file;
    }
    QVERIFY2(found.isEmpty() && m_images.fetches() == 0,
             qPrintable(QStringLiteral("%1: %2 texts drawn as markup (%3), %4 fetches from the image server")
                            .arg(what)
                            .arg(found.size())
                            .arg(files.join(QStringLiteral(", ")))
                            .arg(m_images.fetches())));
}

// The function menu's captions, the store name, and the operator in the header over a screen.
void TestScreenTexts::mainPage()
{
    check(m_program->mainPage(), QStringLiteral("the menu"));
    QVERIFY(open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001")));
    auto *header = m_program->mainPage()->findChild<QQuickItem *>(QStringLiteral("header"));
    QVERIFY(header);
    check(header, QStringLiteral("the main page's header"));
}

// Tiles with their remarks, the floor and room-type chips.
void TestScreenTexts::board()
{
    QQuickItem *screen = open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    QVERIFY(screen);
    check(screen, QStringLiteral("the room board"));
}

// A room in use touched: its detail dialog with the cards, the plan and the remark.
void TestScreenTexts::boardDetail()
{
    QQuickItem *screen = open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    QVERIFY(screen);
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("roomGrid"));
    QVERIFY(grid);
    QQuickItem *tile = nullptr;
    QVERIFY(waitFor("room 101's tile", [&] {
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
        return tile != nullptr;
    }));
    bool checked = false;
    const bool opened = orvtest::whileDialogOpen(
        m_program->window(), [&] { orvtest::tap(tile); },
        [&](QQuickItem *dialog) {
            check(dialog, QStringLiteral("the room's dialog"));
            checked = true;
        });
    QVERIFY2(opened, "no dialog opened from the tile");
    QVERIFY(checked);
}

// A guest's card loaded: the order's lines (the clocks running on it), the item tiles, the card's
// remark in its confirmation.
void TestScreenTexts::consumption()
{
    orvtest::DialogScript script;
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"isRead", true},
                                                                 {"cardUid", "3A100001"}, {"inputText", ""}});
    // the card's remark is asked about (the confirmation itself: sharedDialogs)
    script.expectDialog(QStringLiteral("confirmDlg"), true);
    QQuickItem *screen = open(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0001"), QString(),
                              [&](QQuickItem *page) { script.installOn(page); });
    QVERIFY(screen);
    check(screen, QStringLiteral("the consumption screen"));
}

// The stock of the departments.
void TestScreenTexts::stock()
{
    QQuickItem *screen = open(QStringLiteral("DEPART_STOCK"), QStringLiteral("0001"));
    QVERIFY(screen);
    check(screen, QStringLiteral("the department stock"));
}

// A serving technician's running clock: item, card, room, technician.
void TestScreenTexts::clock()
{
    QQuickItem *screen = open(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("801"));
    QVERIFY(screen);
    check(screen, QStringLiteral("the service clock"));
}

// The station's lists of the bath-assistance queue.
void TestScreenTexts::bathQueue()
{
    QQuickItem *screen = open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
    QVERIFY(screen);
    // its rows show card numbers and times only: whatever it shows is checked
    check(screen, QStringLiteral("the bath-assistance queue"), false);
}

// The RuvaZ5 queue's rotation, chosen technicians and technicians.
void TestScreenTexts::v5Queue()
{
    QQuickItem *screen = open(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"));
    QVERIFY(screen);
    check(screen, QStringLiteral("the RuvaZ5 queue"));
}

// A self-service entry recorded by a swipe: its card and card kind.
void TestScreenTexts::selfService()
{
    QQuickItem *screen = open(QStringLiteral("SELF_ORDER"), QStringLiteral("0002"), QStringLiteral("ROOMINFO_CTRL"));
    QVERIFY(screen);
    m_fx.terminal->swipeStaffCard(QStringLiteral("3A100029"));   // card 0041, as the station's reader hands it on
    check(screen, QStringLiteral("the self-service entries"));
}

void TestScreenTexts::binding()
{
    QQuickItem *screen = open(QStringLiteral("WX_CARD_BIND"), QStringLiteral("0001"));
    QVERIFY(screen);
    check(screen, QStringLiteral("the binding code"), false);
}

void TestScreenTexts::settings()
{
    QQuickItem *screen = open(QStringLiteral("SYS_CTRL"), QStringLiteral("0001"));
    QVERIFY(screen);
    check(screen, QStringLiteral("the terminal settings"), false);
}

// The shared dialogs with a value from the venue or a card: the yes/no question carrying a card
// number and a remark, the message dialog whose markup is the caller's (values escaped; an image
// never loads), the date dialog's caption, the update dialog with the venue's version note.
void TestScreenTexts::sharedDialogs()
{
    const QString card = QStringLiteral("0001") + m_marker;
    const QString escaped = card.toHtmlEscaped();
    struct Shown
    {
        const char *file;
        QVariantMap props;
    };
    const QList<Shown> dialogs{
        {"dialogs/ConfirmDlg.qml", {{"contentText", QStringLiteral("手牌[%1]有备注: CR%2").arg(card, m_marker)}}},
        {"dialogs/MsgConfirmDlg.qml",
         {{"titleText", card}, {"contentText", QStringLiteral("<font color='red'>[%1]</font>手牌在【101,】").arg(escaped)}}},
        {"dialogs/DateTimeDlg.qml", {{"text", card}}},
        {"dialogs/TestDialog.qml", {{"text", card}}},
    };
    for (const Shown &shown : dialogs) {
        m_images.forget();
        QQuickItem *dialog = m_program->showUnwaited(QLatin1String(shown.file), shown.props);
        QVERIFY2(dialog, qPrintable(m_program->error()));
        check(dialog, QLatin1String(shown.file));
        orvtest::hideDialog(dialog);
    }

    // Markup the caller did not escape is drawn as markup there, but its image never loads.
    m_images.forget();
    QQuickItem *message = m_program->showUnwaited(QStringLiteral("dialogs/MsgConfirmDlg.qml"),
                                                  {{"contentText", QStringLiteral("[%1]").arg(card)}});
    QVERIFY(message);
    QTest::qWait(800);   // proves that the image is never fetched
    QCOMPARE(m_images.fetches(), 0);
    orvtest::hideDialog(message);

    // The update dialog from the main page's about area: the venue's version note.
    auto *about = m_program->mainPage()->findChild<QQuickItem *>(QStringLiteral("aboutArea"));
    QVERIFY(about);
    bool checked = false;
    QVERIFY(orvtest::whileDialogOpen(m_program->window(), [&] { orvtest::tap(about); },
                                     [&](QQuickItem *dialog) {
                                         // the venue's note shows only with a newer version
                                         check(dialog, QStringLiteral("the update dialog"), false);
                                         checked = true;
                                     }));
    QVERIFY(checked);
}

QTEST_MAIN(TestScreenTexts)
#include "tst_screentexts.moc"
