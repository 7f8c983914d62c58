import QtQuick 2.15

// A row's action bar, opened by a press in the rightmost 60 pixels released more than
// 10 pixels further left.
MouseArea {
    id: swipe

    property bool open: false
    property real pressX: -1
    signal tapped(real x, real y)

    onPressed: pressX = mouse.x >= width - 60 ? mouse.x : -1
    onReleased: {
        if (pressX >= 0 && pressX - mouse.x > 10)
            open = true;
        else if (Math.abs(mouse.x - pressX) <= 10 || pressX < 0)
            tapped(mouse.x, mouse.y);
        pressX = -1;
    }
}
