import QtQuick 2.15

// What a staff keypad asks for and who may answer ("退款需主管授权"), and, when it asks again,
// why the last answer was refused. Either line is left out while empty.
Column {
    id: heading

    property string purpose: ""
    property string reason: ""

    spacing: 6

    PlainText {
        objectName: "padPurpose"
        visible: heading.purpose !== ""
        width: heading.width
        text: heading.purpose
        wrapMode: Text.Wrap
        color: Theme.textColor
        font.bold: true
        font.pixelSize: Theme.buttonPixelSize
    }

    PlainText {
        objectName: "authReason"
        visible: heading.reason !== ""
        width: heading.width
        text: heading.reason
        wrapMode: Text.Wrap
        color: Theme.warnColor
        font.pixelSize: Theme.buttonPixelSize
    }
}
