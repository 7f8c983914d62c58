#pragma once

// Walks the item trees of the program's windows as a person sees them: the texts drawn, the
// places a touch reaches. Used by the cross-screen tests (texts never drawn as markup, touchable
// controls on the screen and not under one another, texts read whole, dialogs that answer their
// own clicks) and by the screens' QML tests (the singleton TextCheck).
//
//   for (const orvtest::Finding &f : orvtest::markupDrawn(window, "<img"))  ... f.where, f.what
//   orvtest::touchableFindings(window)     // off-screen or overlapping touchable controls
//   orvtest::textFindings(window)          // texts elided, cut, or drawn over one another
//   orvtest::shownWindows()                // the program window and every dialog window shown

#include <QList>
#include <QObject>
#include <functional>
#include <QRectF>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace orvtest {

struct Finding
{
    QString file;    // the QML file the item was written in ("RoomTile.qml")
    QString where;   // the item as a person would find it: file, object name, type, text, place
    QString what;    // what is wrong
};

// Every window of the program that is shown now, the main window first.
QList<QQuickWindow *> shownWindows();

// Every item under `root` (itself included) that is shown: visible, not fully transparent, of
// some size; the children of a hidden or transparent item are left out with it.
QList<QQuickItem *> shownItems(QQuickItem *root);

// "RoomTile.qml \"remarkText\" QQuickText \"…\" at 10,20 120x30"
QString describe(const QQuickItem *item);
// The QML file `item` was written in, "" for an item made in C++.
QString fileOf(const QQuickItem *item);

// Texts shown under `root` (Text, Label, TextEdit and the texts of controls) whose text holds
// one of `markers` and is not drawn as plain text: the value would be read as markup.
QList<Finding> markupDrawn(QQuickItem *root, const QStringList &markers);
// The texts shown under `root` that hold `marker`, drawn in any way.
QStringList textsHolding(QQuickItem *root, const QString &marker);

// The popups open on `window`'s overlay (a DialogPopup, a menu), topmost last.
QList<QQuickItem *> openPopups(QQuickWindow *window);

// The touchable controls of `window`: a MouseArea, a control (button, text field, …), a
// multi-point touch area or an item with a tap handler, enabled and shown.
QList<QQuickItem *> touchables(QQuickWindow *window);

// A touchable control that lies outside the window, or is cut by a clipping parent, and that no
// list or Flickable around it scrolls into view; and two touchable controls that overlap though
// neither holds the other (a background that fills the parent they share is no overlap: it takes
// the touches that miss the controls above it).
QList<Finding> touchableFindings(QQuickWindow *window);

// What keeps a person from reading the text `text` (a Text item) whole, "" when nothing does: it is
// elided, cut by its own clip, by a clipping parent, by the window or by the end of a list that
// cannot scroll it into view; drawn over another text; or under an opaque panel or picture drawn
// above it. A text a list can scroll into view counts as whole.
QString textCut(QQuickItem *text);
// The texts shown under `root` (the touch root of `window`: the topmost modal popup when one is
// open) that textCut finds cut, each overlap once; `wanted` picks the texts that must read whole.
QList<Finding> textFindings(QQuickItem *root, const std::function<bool(const QString &)> &wanted = {});
QList<Finding> textFindings(QQuickWindow *window, const std::function<bool(const QString &)> &wanted = {});
// The touchable controls that the glyphs of `text` lie on or under, where a person reads the one
// and must touch the other: a control that holds the text (a button's caption) and a background
// control that holds the text's whole parent in its area are none.
QList<Finding> controlsAtText(QQuickItem *text);
// The texts shown under `root` that `matches` as a person reads them (without the zero-width spaces
// that mark where a line may break), for a test that expects a value on a screen.
QList<QQuickItem *> shownTexts(QQuickItem *root, const std::function<bool(const QString &)> &matches);

// The shown button (an item with a clicked() signal) under `root` captioned `caption`, null for none.
QQuickItem *shownButton(QQuickItem *root, const QString &caption);
// The delegate the list or grid view `view` made whose property `key` is `value`, null for none.
QQuickItem *viewRow(QQuickItem *view, const char *key, const QString &value);

// textCut for QML tests: the singleton TextCheck of "OrvTest" 1.0.
//   compare(TextCheck.cut(findChild(tile, "roomNameText")), "")
class TextCheck : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QString cut(QQuickItem *text) const { return textCut(text); }
};
// Registers TextCheck (once per process).
void registerTextCheck();

// The findings as lines, for a failure message.
QString report(const QList<Finding> &findings);

// Runs `trigger` (a touch that opens a dialog which then waits in a loop of its own) and, once a
// dialog not shown before is on screen (a window of its own or a popup of `main`), runs
// `inside(dialog's root item)` from inside that wait. A dialog still shown afterwards is hidden,
// which ends its wait. False when no dialog showed within `limitMs`.
bool whileDialogOpen(QQuickWindow *main, const std::function<void()> &trigger,
                     const std::function<void(QQuickItem *dialog)> &inside, int limitMs = 20000);
// The same for dialogs that open one after another, each new one on screen getting the next of
// `insides` from inside its own wait: one that opens by itself once the one before has closed (a
// prompt asked again) is acted on there too, never waited for beneath it. False when not all of
// them showed within `limitMs`.
bool whileDialogsOpen(QQuickWindow *main, const std::function<void()> &trigger,
                      const QList<std::function<void(QQuickItem *dialog)>> &insides, int limitMs = 20000);
// True while the dialog whose root item is `dialog` is shown.
bool dialogShown(QQuickItem *dialog);
// Hides the dialog (ends its wait) as its own controls would.
void hideDialog(QQuickItem *dialog);

// Presses and releases the left button on the centre of `item` in its window, as a finger does.
void tap(QQuickItem *item);

// Until `window` has drawn a frame asked for now: what was shown before it is on screen, as a
// person sees it before touching it. False (lastWait() says why) when no frame came.
bool waitForFrame(QQuickWindow *window, int limitMs = 10000);

}   // namespace orvtest
