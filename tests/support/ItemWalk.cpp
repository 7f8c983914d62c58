#include "ItemWalk.h"

#include "Waits.h"

#include "common/ModalLevels.h"

#include <QColor>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlListReference>
#include <QPointer>
#include <QTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvtest {

namespace {

constexpr qreal kSlack = 2.0;   // pixels a rounded edge may stick out

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool inside(const QRectF &r, const QRectF &area)
{
    return r.left() >= area.left() - kSlack && r.top() >= area.top() - kSlack && r.right() <= area.right() + kSlack
           && r.bottom() <= area.bottom() + kSlack;
}

bool holds(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *a = item; a; a = a->parentItem()) {
        if (a == ancestor)
            return true;
    }
    return false;
}

QString shortText(const QQuickItem *item)
{
    QString text = item->property("text").toString();
    if (text.isEmpty()) {
        // a button's caption, a delegate's first text
        const QList<QQuickItem *> children = item->childItems();
        for (const QQuickItem *child : children) {
            text = child->property("text").toString();
            if (!text.isEmpty())
                break;
        }
    }
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 40 ? text.left(39) + QStringLiteral("…") : text;
}

// The direction a Flickable moves its content in: flickableDirection 1 is horizontal only, 2
// vertical only, anything else both where the content is larger than the view.
bool scrolls(const QQuickItem *flickable, Qt::Orientation orientation)
{
    if (!flickable->property("interactive").toBool())
        return false;
    const int direction = flickable->property("flickableDirection").toInt();
    if (orientation == Qt::Horizontal)
        return direction != 2 && flickable->property("contentWidth").toReal() > flickable->width() + 0.5;
    return direction != 1 && flickable->property("contentHeight").toReal() > flickable->height() + 0.5;
}

// What keeps a person from reaching or reading the part `local` of `item` (in its own
// coordinates), "" when nothing does.
QString placeProblem(const QQuickItem *item, const QRectF &local, const QQuickWindow *window)
{
    QRectF r = item->mapRectToScene(local);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (a->inherits("QQuickFlickable")) {
            const auto *content = a->property("contentItem").value<QQuickItem *>();
            if (content && holds(content, item)) {
                const QRectF view = sceneRect(a);
                if (inside(r, view))
                    continue;
                const bool outH = r.left() < view.left() - kSlack || r.right() > view.right() + kSlack;
                const bool outV = r.top() < view.top() - kSlack || r.bottom() > view.bottom() + kSlack;
                if ((outH && !scrolls(a, Qt::Horizontal)) || (outV && !scrolls(a, Qt::Vertical)))
                    return QStringLiteral("outside its list %1, which does not scroll it into view").arg(describe(a));
                if ((outH && r.width() > view.width() + kSlack) || (outV && r.height() > view.height() + kSlack))
                    return QStringLiteral("larger than its list %1").arg(describe(a));
                // where the content can be moved to: from the origin over the content's size
                const QRectF inContent = content->mapRectFromItem(item, local);
                const QRectF extent(a->property("originX").toReal(), a->property("originY").toReal(),
                                    a->property("contentWidth").toReal(), a->property("contentHeight").toReal());
                if ((outH && !inside(QRectF(inContent.x(), extent.y(), inContent.width(), 0), QRectF(extent.x(), extent.y(), extent.width(), 0)))
                    || (outV && !inside(QRectF(extent.x(), inContent.y(), 0, inContent.height()), QRectF(extent.x(), extent.y(), 0, extent.height()))))
                    return QStringLiteral("beyond the content its list %1 scrolls over").arg(describe(a));
                // scrolled into view, it lies where the view is
                r.moveLeft(std::clamp(r.left(), view.left(), std::max(view.left(), view.right() - r.width())));
                r.moveTop(std::clamp(r.top(), view.top(), std::max(view.top(), view.bottom() - r.height())));
                continue;
            }
        }
        if (a->clip() && !inside(r, sceneRect(a)))
            return QStringLiteral("cut by its clipping parent %1").arg(describe(a));
    }
    if (!inside(r, QRectF(0, 0, window->width(), window->height())))
        return QStringLiteral("outside the window (%1x%2)").arg(window->width()).arg(window->height());
    return QString();
}

QString placeProblem(const QQuickItem *item, const QQuickWindow *window)
{
    return placeProblem(item, QRectF(0, 0, item->width(), item->height()), window);
}

// The part `local` of `item` a person sees: cut by every clipping parent and the window.
QRectF seenRect(const QQuickItem *item, const QRectF &local, const QQuickWindow *window)
{
    QRectF r = item->mapRectToScene(local) & QRectF(0, 0, window->width(), window->height());
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (a->clip())
            r &= sceneRect(a);
    }
    return r;
}

QRectF seenRect(const QQuickItem *item, const QQuickWindow *window)
{
    return seenRect(item, QRectF(0, 0, item->width(), item->height()), window);
}

// The child of `ancestor` on the way down to `item`.
const QQuickItem *childTowards(const QQuickItem *ancestor, const QQuickItem *item)
{
    const QQuickItem *last = item;
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (a == ancestor)
            return last;
        last = a;
    }
    return nullptr;
}

const QQuickItem *commonAncestor(const QQuickItem *a, const QQuickItem *b)
{
    for (const QQuickItem *x = a; x; x = x->parentItem()) {
        if (holds(x, b))
            return x;
    }
    return nullptr;
}

// True when `a` is drawn above `b` (and so takes the touches where both lie).
bool above(const QQuickItem *a, const QQuickItem *b)
{
    const QQuickItem *common = commonAncestor(a, b);
    const QQuickItem *ca = childTowards(common, a);
    const QQuickItem *cb = childTowards(common, b);
    if (!ca || !cb)
        return false;
    if (!qFuzzyCompare(ca->z(), cb->z()))
        return ca->z() > cb->z();
    const QList<QQuickItem *> order = common->childItems();
    return order.indexOf(const_cast<QQuickItem *>(ca)) > order.indexOf(const_cast<QQuickItem *>(cb));
}

bool isTouchable(const QQuickItem *item)
{
    // a MouseArea's own "enabled" hides the item's
    if (!item->isEnabled() || !item->property("enabled").toBool() || item->width() <= 0 || item->height() <= 0)
        return false;
    if (item->inherits("QQuickMouseArea"))
        return item->property("acceptedButtons").toInt() != 0;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    static const char *const controls[] = {"QQuickAbstractButton", "QQuickMultiPointTouchArea", "QQuickComboBox",
                                           "QQuickSlider", "QQuickRangeSlider", "QQuickSpinBox", "QQuickDial"};
    for (const char *type : controls) {
        if (item->inherits(type))
            return true;
    }
    const QObjectList children = item->children();
    for (const QObject *child : children) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

// The items a touch can reach now: inside the topmost modal popup when one is open.
QQuickItem *touchRoot(QQuickWindow *window)
{
    QQuickItem *root = window->contentItem();
    QQuickItem *modal = nullptr;
    for (QQuickItem *item : shownItems(root)) {
        if (item->inherits("QQuickOverlay")) {
            const QList<QQuickItem *> popups = item->childItems();
            for (QQuickItem *popup : popups) {
                if (popup->isVisible() && popup->inherits("QQuickPopupItem"))
                    modal = popup;
            }
        }
    }
    return modal ? modal : root;
}

// A Text item that shows something: icon glyphs and blanks aside.
bool isShownText(const QQuickItem *item)
{
    return item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
}

// Where a text's glyphs lie in its own coordinates: its alignment applied, beyond its box where
// the text does not fit.
QRectF paintedRect(const QQuickItem *text)
{
    return text->boundingRect();
}

qreal shownOpacity(const QQuickItem *item)
{
    qreal opacity = 1.0;
    for (const QQuickItem *a = item; a; a = a->parentItem())
        opacity *= a->opacity();
    return opacity;
}

// A panel or picture that hides what lies under it: a rectangle of a colour (or a gradient of
// colours) at least half opaque, a loaded picture.
bool hides(const QQuickItem *item)
{
    if (item->width() <= 0 || item->height() <= 0)
        return false;
    qreal alpha = 0.0;
    if (item->inherits("QQuickImage")) {
        alpha = item->property("status").toInt() == 1 ? 1.0 : 0.0;   // Image.Ready
    } else if (item->inherits("QQuickRectangle")) {
        alpha = item->property("color").value<QColor>().alphaF();
        const QObject *gradient = item->property("gradient").value<QJSValue>().toQObject();
        if (gradient) {
            QQmlListReference stops(const_cast<QObject *>(gradient), "stops");
            alpha = stops.count() > 0 ? 1.0 : 0.0;
            for (int i = 0; i < stops.count(); ++i)
                alpha = std::min(alpha, stops.at(i)->property("color").value<QColor>().alphaF());
        }
    }
    return alpha * shownOpacity(item) >= 0.5;
}

bool crosses(const QRectF &a, const QRectF &b)
{
    const QRectF both = a & b;
    return both.width() > kSlack && both.height() > kSlack;
}

// What keeps `text` itself from being read whole: elided, cut by its own clip or by what lies
// around it.
QString ownTextProblem(const QQuickItem *text, const QQuickWindow *window)
{
    if (text->property("truncated").toBool())
        return QStringLiteral("elided");
    const QRectF painted = paintedRect(text);
    if (text->clip() && !inside(painted, QRectF(0, 0, text->width(), text->height())))
        return QStringLiteral("cut by its own clip");
    return placeProblem(text, painted, window);
}

// The texts and the panels that may hide them under one root, with where each is seen.
struct TextScene
{
    struct Shown
    {
        QQuickItem *item;
        QRectF seen;
    };
    QList<Shown> texts;
    QList<Shown> panels;

    TextScene(QQuickItem *root, const QQuickWindow *window)
    {
        for (QQuickItem *item : shownItems(root)) {
            if (isShownText(item))
                texts.append({item, seenRect(item, paintedRect(item), window)});
            else if (hides(item))
                panels.append({item, seenRect(item, window)});
        }
    }

    // `text` drawn over another text (each pair once: only those after `text` in `texts` when
    // `after`), or under a panel drawn above it.
    QStringList clashes(const QQuickItem *text, bool after) const
    {
        QStringList found;
        QRectF seen;
        int at = -1;
        for (int i = 0; i < texts.size(); ++i) {
            if (texts.at(i).item == text) {
                seen = texts.at(i).seen;
                at = i;
            }
        }
        if (at < 0)
            return found;
        for (int i = after ? at + 1 : 0; i < texts.size(); ++i) {
            const Shown &other = texts.at(i);
            if (i != at && !holds(other.item, text) && !holds(text, other.item) && crosses(seen, other.seen))
                found << QStringLiteral("drawn over %1").arg(describe(other.item));
        }
        for (const Shown &panel : panels) {
            if (!holds(panel.item, text) && !holds(text, panel.item) && crosses(seen, panel.seen) && above(panel.item, text))
                found << QStringLiteral("under %1").arg(describe(panel.item));
        }
        return found;
    }
};

}   // namespace

QList<QQuickWindow *> shownWindows()
{
    QList<QQuickWindow *> windows;
    const QWindowList all = QGuiApplication::topLevelWindows();
    for (QWindow *w : all) {
        auto *quick = qobject_cast<QQuickWindow *>(w);
        if (quick && quick->isVisible())
            windows.append(quick);
    }
    std::stable_sort(windows.begin(), windows.end(), [](const QQuickWindow *a, const QQuickWindow *b) {
        return !a->transientParent() && b->transientParent();
    });
    return windows;
}

QList<QQuickItem *> shownItems(QQuickItem *root)
{
    QList<QQuickItem *> items;
    if (!root || !root->isVisible() || root->opacity() <= 0.0)
        return items;
    items.append(root);
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        items.append(shownItems(child));
    return items;
}

QString fileOf(const QQuickItem *item)
{
    const QQmlContext *context = qmlContext(item);
    return context ? context->baseUrl().fileName() : QString();
}

QString describe(const QQuickItem *item)
{
    // the file the item was written in and, for a piece of a shared file, the file using it
    QString file = fileOf(item);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        const QString outer = fileOf(a);
        if (!outer.isEmpty() && outer != file) {
            file += QStringLiteral(" in ") + outer;
            break;
        }
    }
    const QRectF r = sceneRect(item);
    QString text = shortText(item);
    return QStringLiteral("%1 %2%3%4 at %5,%6 %7x%8")
        .arg(file, item->objectName().isEmpty() ? QString() : QLatin1Char('"') + item->objectName() + QStringLiteral("\" "),
             QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0),
             text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QLatin1Char('"'))
        .arg(std::lround(r.x()))
        .arg(std::lround(r.y()))
        .arg(std::lround(r.width()))
        .arg(std::lround(r.height()));
}

QStringList textsHolding(QQuickItem *root, const QString &marker)
{
    QStringList texts;
    for (QQuickItem *item : shownItems(root)) {
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) {
            const QString text = item->property("text").toString();
            if (text.contains(marker))
                texts << text;
        }
    }
    return texts;
}

QList<QQuickItem *> openPopups(QQuickWindow *window)
{
    QList<QQuickItem *> popups;
    for (QQuickItem *item : shownItems(window->contentItem())) {
        if (item->inherits("QQuickPopupItem"))
            popups.append(item);
    }
    return popups;
}

QList<Finding> markupDrawn(QQuickItem *root, const QStringList &markers)
{
    QList<Finding> found;
    for (QQuickItem *item : shownItems(root)) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
            continue;
        const QString text = item->property("text").toString();
        const bool marked = std::any_of(markers.begin(), markers.end(),
                                        [&](const QString &m) { return text.contains(m); });
        // Text.PlainText and TextEdit.PlainText are both 0
        if (marked && item->property("textFormat").toInt() != 0)
            found.append({fileOf(item), describe(item), QStringLiteral("drawn as markup")});
    }
    return found;
}

QList<QQuickItem *> touchables(QQuickWindow *window)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : shownItems(touchRoot(window))) {
        if (isTouchable(item))
            found.append(item);
    }
    return found;
}

QList<Finding> touchableFindings(QQuickWindow *window)
{
    QList<Finding> found;
    const QList<QQuickItem *> all = touchables(window);
    QList<QQuickItem *> reachable;
    for (QQuickItem *item : all) {
        const QString problem = placeProblem(item, window);
        if (problem.isEmpty())
            reachable.append(item);
        else
            found.append({fileOf(item), describe(item), problem});
    }
    for (int i = 0; i < reachable.size(); ++i) {
        const QQuickItem *a = reachable.at(i);
        const QRectF ra = seenRect(a, window);
        for (int j = i + 1; j < reachable.size(); ++j) {
            const QQuickItem *b = reachable.at(j);
            if (holds(a, b) || holds(b, a))
                continue;   // a mouse area filling its button, a button inside a touchable row
            const QRectF rb = seenRect(b, window);
            const QRectF both = ra & rb;
            if (both.width() <= kSlack || both.height() <= kSlack)
                continue;
            // a mouse area laid over a button's own, both filling the button: one control
            const QQuickItem *parent = a->parentItem();
            if (parent == b->parentItem() && inside(sceneRect(parent), sceneRect(a)) && inside(sceneRect(parent), sceneRect(b)))
                continue;
            // a background that takes the touches missing the control drawn over it
            const bool aAbove = above(a, b);
            const QRectF &upper = aAbove ? ra : rb;
            const QRectF &lower = aAbove ? rb : ra;
            if (inside(upper, lower) && !inside(lower, upper))
                continue;
            const QQuickItem *under = aAbove ? b : a;
            const QQuickItem *over = aAbove ? a : b;
            found.append({fileOf(under), describe(under), QStringLiteral("under %1").arg(describe(over))});
        }
    }
    return found;
}

QString textCut(QQuickItem *text)
{
    QQuickWindow *window = text ? text->window() : nullptr;
    if (!window || !text->isVisible() || shownOpacity(text) <= 0.0 || !window->isVisible())
        return QStringLiteral("not shown");
    const QString own = ownTextProblem(text, window);
    if (!own.isEmpty())
        return own;
    QQuickItem *root = touchRoot(window);
    if (!holds(root, text))
        root = window->contentItem();
    return TextScene(root, window).clashes(text, false).join(QStringLiteral("; "));
}

QList<Finding> textFindings(QQuickItem *root, const std::function<bool(const QString &)> &wanted)
{
    QList<Finding> found;
    const QQuickWindow *window = root ? root->window() : nullptr;
    if (!window)
        return found;
    const TextScene scene(root, window);
    for (const TextScene::Shown &shown : scene.texts) {
        QQuickItem *text = shown.item;
        if (wanted && !wanted(text->property("text").toString()))
            continue;
        QStringList problems;
        const QString own = ownTextProblem(text, window);
        if (!own.isEmpty())
            problems << own;
        problems << scene.clashes(text, !wanted);
        for (const QString &problem : qAsConst(problems))
            found.append({fileOf(text), describe(text), problem});
    }
    return found;
}

QList<Finding> textFindings(QQuickWindow *window, const std::function<bool(const QString &)> &wanted)
{
    return textFindings(touchRoot(window), wanted);
}

QList<Finding> controlsAtText(QQuickItem *text)
{
    QList<Finding> found;
    QQuickWindow *window = text ? text->window() : nullptr;
    if (!window || !text->isVisible())
        return found;
    const QRectF glyphs = seenRect(text, paintedRect(text), window);
    const QQuickItem *parent = text->parentItem();
    const QRectF home = parent ? seenRect(parent, window) : glyphs;
    for (QQuickItem *control : touchables(window)) {
        if (holds(control, text))
            continue;
        const QRectF area = seenRect(control, window);
        if (!crosses(glyphs, area) || inside(home, area))
            continue;
        found.append({fileOf(text), describe(text),
                      QStringLiteral("%1 %2").arg(above(control, text) ? QStringLiteral("under") : QStringLiteral("on"),
                                                  describe(control))});
    }
    return found;
}

QList<QQuickItem *> shownTexts(QQuickItem *root, const std::function<bool(const QString &)> &matches)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : shownItems(root)) {
        if (isShownText(item) && matches(item->property("text").toString().remove(QChar(0x200B))))
            found.append(item);
    }
    return found;
}

QQuickItem *shownButton(QQuickItem *root, const QString &caption)
{
    for (QQuickItem *item : shownItems(root)) {
        if (item->property("text").toString() == caption && item->metaObject()->indexOfSignal("clicked()") >= 0)
            return item;
    }
    return nullptr;
}

QQuickItem *viewRow(QQuickItem *view, const char *key, const QString &value)
{
    const int count = view ? view->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
        if (row && row->property(key).toString() == value)
            return row;
    }
    return nullptr;
}

void registerTextCheck()
{
    // One check for every engine (each QML test file has its own): the engines do not own it.
    static const int registered = qmlRegisterSingletonType<TextCheck>(
        "OrvTest", 1, 0, "TextCheck", [](QQmlEngine *, QJSEngine *) -> QObject * {
            static TextCheck check;
            QQmlEngine::setObjectOwnership(&check, QQmlEngine::CppOwnership);
            return &check;
        });
    Q_UNUSED(registered)
}

QString report(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &f : findings)
        lines << QStringLiteral("  %1: %2").arg(f.where, f.what);
    return lines.join(QLatin1Char('\n'));
}

bool dialogShown(QQuickItem *dialog)
{
    if (!dialog)
        return false;
    if (dialog->inherits("QQuickPopupItem"))
        return dialog->isVisible();
    return dialog->window() && dialog->window()->isVisible();
}

void hideDialog(QQuickItem *dialog)
{
    if (!dialogShown(dialog))
        return;
    if (dialog->inherits("QQuickPopupItem")) {
        // the popup object is made on the window (showDialog's parent); its content lies in the item
        const QList<QObject *> objects = dialog->window()->findChildren<QObject *>();
        for (QObject *popup : objects) {
            const auto *content = popup->inherits("QQuickPopup") ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
            if (content && holds(dialog, content)) {
                popup->setProperty("visible", false);
                return;
            }
        }
        dialog->setVisible(false);
        return;
    }
    dialog->window()->setVisible(false);
}

bool whileDialogOpen(QQuickWindow *main, const std::function<void()> &trigger,
                     const std::function<void(QQuickItem *dialog)> &inside, int limitMs)
{
    return whileDialogsOpen(main, trigger, {inside}, limitMs);
}

bool whileDialogsOpen(QQuickWindow *main, const std::function<void()> &trigger,
                      const QList<std::function<void(QQuickItem *dialog)>> &insides, int limitMs)
{
    QList<QQuickWindow *> windowsBefore = shownWindows();
    QList<QQuickItem *> popupsBefore = openPopups(main);
    int looked = 0;   // the dialogs looked at so far
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QQuickItem *dialog = nullptr;
        for (QQuickWindow *w : shownWindows()) {
            // a dialog's window, not the toast's
            if (!windowsBefore.contains(w) && (w->flags() & Qt::WindowType_Mask) == Qt::Dialog)
                dialog = w->contentItem();
        }
        for (QQuickItem *popup : openPopups(main)) {
            if (!popupsBefore.contains(popup))
                dialog = popup;
        }
        // Not from inside a request's wait (the dialog's first load, a check's probe): code run
        // there holds the wait open until it returns (an operator's wait swallows every touch
        // meanwhile; a probe's read is held back). A person's touches are brief events: the
        // dialog is touched once the wait has ended.
        if (!dialog || ModalLevels::swallowsInput() || ModalLevels::innermostIsWait())
            return;
        poll.stop();   // the rest runs inside the dialog's wait
        QPointer<QQuickItem> guard(dialog);
        // the dialog's first frame and its first load
        QTest::qWait(300);
        if (guard)
            insides.at(looked)(guard);
        if (guard)
            hideDialog(guard);
        if (++looked == insides.size() || QTest::currentTestFailed())
            return;
        // the next one may open on its own whenever a loop runs (a question asked again): the
        // watch goes on, so that it too is acted on from inside its own wait
        windowsBefore = shownWindows();
        popupsBefore = openPopups(main);
        poll.start();
    });
    poll.start();
    trigger();
    waitFor(insides.size() > 1 ? QStringLiteral("%1 dialogs to open in turn and be looked at").arg(insides.size())
                               : QStringLiteral("a dialog to open and be looked at"),
            [&] { return looked == insides.size() || QTest::currentTestFailed(); }, limitMs);
    poll.stop();
    return looked == insides.size();
}

void tap(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool waitForFrame(QQuickWindow *window, int limitMs)
{
    if (!window)
        return false;
    bool drawn = false;
    const QMetaObject::Connection frames
        = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->update();
    const bool ok = waitFor(QStringLiteral("a frame of the window \"%1\"").arg(window->title()),
                            [&drawn] { return drawn; }, limitMs);
    QObject::disconnect(frames);
    return ok;
}

}   // namespace orvtest
