import QtQml 2.15

// How high a view's cells must be for the tallest delegate it has made: each delegate reports the
// height its content needs, the view takes Math.max(its own cell height, height). height follows a
// step later, since a cell height changed while the view is making its delegates leaves them
// misplaced. reset() forgets the reports (a reload that makes the delegates anew).
QtObject {
    property real height: 0
    property real tallest: 0

    function report(needed) {
        if (needed > tallest) {
            tallest = needed;
            Qt.callLater(apply);
        }
    }

    function reset() {
        tallest = 0;
        Qt.callLater(apply);
    }

    function apply() {
        height = tallest;
    }
}
