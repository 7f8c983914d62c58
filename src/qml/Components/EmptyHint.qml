import QtQuick 2.15

// What a list or grid with no rows says in its place (a sibling of `view`), so an empty place is
// never taken for a fault: "该分类暂无商品", "未找到相关商品".
Text {
    property Item view: null

    objectName: "emptyHint"
    visible: view !== null && view.visible && view.count === 0 && text !== ""
    anchors.centerIn: view
    width: view ? view.width - 40 : 0
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    color: Theme.placeholderColor
    font.pixelSize: Theme.titlePixelSize
}
