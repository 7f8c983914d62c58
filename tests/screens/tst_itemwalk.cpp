// The item walk of the cross-screen tests on small scenes: what it must flag (a button off the
// window, under a sibling, beyond a list that cannot scroll, a value drawn as markup, a text
// elided, cut or drawn over another, a note lying on a control) and the legitimate shapes it must
// leave alone (a mouse area filling its button, a background behind a panel, the delegates of a
// scrolling list, plain text, a text wrapped in its box or under a see-through panel, a caption
// on its own button, a note in the blank part of its box).
#include "ItemWalk.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// Qt Test calls a slot once for each row its _data twin adds, so a new case is just a new row: a
// QML scene and the number of findings expected for it. Both the shapes to flag and the shapes to
// leave alone are rows, so a change that makes the walk too strict fails here just like one that
// makes it too lax.
class TestItemWalk : public QObject
{
    Q_OBJECT

private slots:
    void touchables_data();
    void touchables();
    void markup();
    void texts_data();
    void texts();
    void textOnControl_data();
    void textOnControl();

private:
    // Hands over ownership of the window, or null when the scene does not build or is not exposed
    // in time; callers must check before use.
    std::unique_ptr<QQuickWindow> show(const QByteArray &qml);
    // Shared by the scenes of all rows. Each window is local to its test function, so it is gone
    // before the engine it was created from.
    QQmlEngine m_engine;
};

std::unique_ptr<QQuickWindow> TestItemWalk::show(const QByteArray &qml)
{
    QQmlComponent component(&m_engine);
    // The scene is the body of a 400 by 300 window, the frame against which the coordinates in the
    // rows are chosen. The URL serves as the scene's file name in error messages.
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { width: 400; height: 300; visible: true\n"
                          + qml + "\n}",
                      QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    // create() leaves the new object to its caller, so the unique_ptr takes it at once. A QML
    // error gives null here.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return window;
    }
    // Positioners, views and texts have their final geometry only once the window has been laid
    // out for showing. A window not exposed in time is dropped, so the test fails on null instead
    // of judging an unfinished scene.
    if (!QTest::qWaitForWindowExposed(window.get()))
        window.reset();
    return window;
}

void TestItemWalk::touchables_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<int>("findings");   // -1: some

    QTest::newRow("button inside") << QByteArray("MouseArea { x: 10; y: 10; width: 50; height: 30 }") << 0;
    // Runs from 380 to 430, 30 past the window's 400.
    QTest::newRow("button past the right edge") << QByteArray("MouseArea { x: 380; y: 10; width: 50; height: 30 }") << 1;
    // The second area starts at 60 - 20 = 40 while the first ends at 60. The pair counts as one
    // finding, not one for each area.
    QTest::newRow("two siblings overlapping")
        << QByteArray("Row { spacing: -20; MouseArea { width: 60; height: 30 } MouseArea { width: 60; height: 30 } }") << 1;
    // Both areas cover the same rectangle, but as fillings of one parent they act as one button.
    QTest::newRow("mouse area filling its button beside the button's own")
        << QByteArray("Rectangle { width: 60; height: 30; MouseArea { anchors.fill: parent } MouseArea { anchors.fill: parent } }")
        << 0;
    // The panel's control spans 110 to 190 by 60 to 90, wholly over the background's area, but is
    // drawn after it and so gets its own touches.
    QTest::newRow("dimmed background behind a panel")
        << QByteArray("Rectangle { anchors.fill: parent; color: \"#80000000\"; MouseArea { anchors.fill: parent }"
                      " Rectangle { x: 100; y: 50; width: 200; height: 150; MouseArea { x: 10; y: 10; width: 80; height: 30 } } }")
        << 0;
    // The reverse of the case before: the full-size area comes later among the siblings, lies on
    // top and takes the touches meant for the control.
    QTest::newRow("control under a full cover drawn over it")
        << QByteArray("Item { anchors.fill: parent; MouseArea { x: 10; y: 10; width: 80; height: 30 }"
                      " MouseArea { anchors.fill: parent } }")
        << 1;
    QTest::newRow("delegates of a scrolling list")
        << QByteArray("ListView { width: 200; height: 100; clip: true; model: 20;"
                      " delegate: MouseArea { width: 200; height: 40 } }")
        << 0;
    // The third delegate spans 80 to 120 in a view 100 high, and with interactive off no flick
    // brings the rest in. How many delegates exist beyond it is the view's choice, hence no exact
    // number.
    QTest::newRow("delegates of a list that cannot scroll")
        << QByteArray("ListView { width: 200; height: 100; clip: true; interactive: false; model: 20;"
                      " delegate: MouseArea { width: 200; height: 40 } }")
        << -1;   // every delegate from the third on (as many as the list made)
    // Ends at 130, well inside the window, so only the parent's clip at 100 can give the finding.
    QTest::newRow("row cut by a clipping panel")
        << QByteArray("Item { width: 100; height: 40; clip: true; MouseArea { x: 70; width: 60; height: 30 } }") << 1;
    // Both reach 430, past the edge, and would be flagged if they counted as touchable.
    QTest::newRow("disabled and hidden controls")
        << QByteArray("MouseArea { x: 380; width: 50; height: 30; enabled: false }"
                      " MouseArea { x: 380; y: 40; width: 50; height: 30; visible: false }")
        << 0;
}

void TestItemWalk::touchables()
{
    QFETCH(QByteArray, qml);
    QFETCH(int, findings);
    const auto window = show(qml);
    QVERIFY(window);
    const QList<orvtest::Finding> found = orvtest::touchableFindings(window.get());
    // An exact count also catches a problem reported twice.
    QVERIFY2(findings < 0 ? !found.isEmpty() : found.size() == findings, qPrintable(orvtest::report(found)));
}

void TestItemWalk::markup()
{
    // Only "auto" may be found: the default format detects the tags and renders them. "plain"
    // shows its tags as literal characters, "escaped" turns its entities into visible brackets,
    // and "hidden" is not drawn.
    const auto window = show("Column {"
                             " Text { objectName: \"auto\"; text: \"<b>M</b>\" }"
                             " Text { objectName: \"plain\"; text: \"<b>M</b>\"; textFormat: Text.PlainText }"
                             " Text { objectName: \"escaped\"; text: \"&lt;b&gt;M\"; textFormat: Text.StyledText }"
                             " Text { objectName: \"hidden\"; text: \"<b>M</b>\"; visible: false } }");
    QVERIFY(window);
    const QList<orvtest::Finding> found = orvtest::markupDrawn(window->contentItem(), {QStringLiteral("<b>")});
    QCOMPARE(found.size(), 1);
    // The count alone would also pass if one of the other three texts had been flagged instead.
    QVERIFY2(found.first().where.contains(QLatin1String("\"auto\"")), qPrintable(found.first().where));
}

void TestItemWalk::texts_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<int>("findings");   // -1: some

    QTest::newRow("text inside") << QByteArray("Text { x: 10; y: 10; text: \"2026-12-15 16:05:33\" }") << 0;
    // With no height set, the text grows downwards as it wraps, so nothing is lost.
    QTest::newRow("wrapped in its box")
        << QByteArray("Text { width: 80; wrapMode: Text.Wrap; text: \"2026-12-15 16:05:33\" }") << 0;
    QTest::newRow("elided") << QByteArray("Text { width: 40; elide: Text.ElideRight; text: \"2026-12-15 16:05:33\" }") << 1;
    QTest::newRow("cut by its own clip") << QByteArray("Text { width: 40; clip: true; text: \"2026-12-15 16:05:33\" }") << 1;
    QTest::newRow("cut by a clipping parent")
        << QByteArray("Item { width: 40; height: 30; clip: true; Text { text: \"2026-12-15 16:05:33\" } }") << 1;
    // The second line starts below the first and runs past the 30 the panel shows, though it is
    // well inside the window.
    QTest::newRow("a line below what its panel shows")
        << QByteArray("Item { width: 200; height: 30; clip: true; Column { Text { text: \"客:0001\" } Text { text: \"技:801\" } } }")
        << 1;
    QTest::newRow("past the window's edge") << QByteArray("Text { x: 360; text: \"2026-12-15\" }") << 1;
    // The negative spacing starts the price 10 above the end of the name.
    QTest::newRow("two texts drawn over each other")
        << QByteArray("Column { spacing: -10; Text { text: \"柠檬红茶\" } Text { text: \"¥28.00\" } }") << 1;
    // As a later sibling, the opaque panel hides the text between x 40 and 80.
    QTest::newRow("under a panel drawn above it")
        << QByteArray("Text { text: \"2026-12-15 16:05:33\" } Rectangle { x: 40; width: 40; height: 30; color: \"steelblue\" }")
        << 1;
    // Same geometry as the case before, but the leading 25 is a hexadecimal alpha, 37 of 255 or
    // about 15 percent, so the text still reads through it.
    QTest::newRow("under a see-through panel")
        << QByteArray("Text { text: \"2026-12-15 16:05:33\" } Rectangle { x: 40; width: 40; height: 30; color: \"#25000000\" }")
        << 0;
    QTest::newRow("on its own panel")
        << QByteArray("Rectangle { width: 200; height: 30; color: \"steelblue\"; Text { text: \"2026-12-15\" } }") << 0;
    QTest::newRow("in a list that scrolls it into view")
        << QByteArray("ListView { width: 200; height: 100; clip: true; model: 20; delegate: Text { text: \"0\" + index } }")
        << 0;
}

// Each row's scene through the walk of every text, and through the check of one text (TextCheck).
void TestItemWalk::texts()
{
    QFETCH(QByteArray, qml);
    QFETCH(int, findings);
    const auto window = show(qml);
    QVERIFY(window);
    const QList<orvtest::Finding> found = orvtest::textFindings(window.get());
    QVERIFY2(findings < 0 ? !found.isEmpty() : found.size() == findings, qPrintable(orvtest::report(found)));
    const QList<QQuickItem *> texts = orvtest::shownTexts(window->contentItem(), [](const QString &) { return true; });
    // With no text to check, the loop below would leave cut at 0 and the rows expecting no finding
    // would pass untested.
    QVERIFY(!texts.isEmpty());
    int cut = 0;
    for (QQuickItem *text : texts)
        cut += orvtest::textCut(text).isEmpty() ? 0 : 1;
    // an overlap is one finding and two texts cut
    QCOMPARE(cut > 0, findings != 0);
}

void TestItemWalk::textOnControl_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<int>("findings");

    // The test looks the note up by this objectName, so each scene must hold exactly one item of
    // that name.
    const QByteArray note("Text { objectName: \"note\"; x: 20; y: 10; text: \"服务器未确认该操作\" }");
    QTest::newRow("note clear of the button") << note + " MouseArea { x: 20; y: 60; width: 80; height: 30 }" << 0;
    QTest::newRow("note on a button") << note + " MouseArea { x: 60; y: 5; width: 80; height: 30 }" << 1;
    // The button is declared first here, so the note is stacked above it; in the row before it is
    // the other way round. Either order gives one finding.
    QTest::newRow("note under a button drawn above it")
        << "MouseArea { x: 60; y: 5; width: 80; height: 30 } " + note << 1;
    // The note is a child of the area it lies on, which makes it that button's label.
    QTest::newRow("caption on its own button")
        << QByteArray("MouseArea { x: 10; y: 5; width: 200; height: 40;"
                      " Text { objectName: \"note\"; x: 10; y: 10; text: \"服务器未确认该操作\" } }")
        << 0;
    // The area fills the window behind the note's box. The closing brace after the note ends the
    // Item opened before it.
    QTest::newRow("background that takes the missed touches")
        << QByteArray("MouseArea { anchors.fill: parent } Item { x: 10; y: 10; width: 300; height: 40; ") + note + " }" << 0;
    // The note's box spans 0 to 380 and so covers the button at 10 to 90, but its glyphs are
    // pushed to the right end. What counts is where the text is drawn, not the box.
    QTest::newRow("blank part of a wide right-aligned note over a button")
        << QByteArray("MouseArea { x: 10; y: 5; width: 80; height: 30 }"
                      " Text { objectName: \"note\"; x: 0; y: 10; width: 380; horizontalAlignment: Text.AlignRight;"
                      " text: \"服务器未确认该操作\" }")
        << 0;
}

// A note a person reads lies on no control a person must touch.
void TestItemWalk::textOnControl()
{
    QFETCH(QByteArray, qml);
    QFETCH(int, findings);
    const auto window = show(qml);
    QVERIFY(window);
    QQuickItem *note = nullptr;
    for (QQuickItem *item : orvtest::shownItems(window->contentItem())) {
        if (item->objectName() == QLatin1String("note"))
            note = item;
    }
    // Also fails when the note exists but is not shown, since only shown items were searched.
    QVERIFY(note);
    const QList<orvtest::Finding> found = orvtest::controlsAtText(note);
    QVERIFY2(found.size() == findings, qPrintable(orvtest::report(found)));
}

// Creates the application object before the test object, which the engine member needs. The
// include after it brings in the moc output that a Q_OBJECT class declared in a .cpp file
// requires.
QTEST_MAIN(TestItemWalk)
#include "tst_itemwalk.moc"
