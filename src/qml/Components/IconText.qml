import QtQuick 2.15

// One glyph of the icon font; iconfont is the family name that main puts in the root context.
Item {
    id: control

    property int pixelSize: 16
    property string iconColor: ""
    property string iconText: ""
    property bool iconBold: false

    width: glyph.contentWidth
    height: pixelSize * 1.194

    Text {
        id: glyph
        text: control.iconText
        color: control.iconColor
        font.family: iconfont
        font.pixelSize: control.pixelSize
        font.bold: control.iconBold
    }
}
