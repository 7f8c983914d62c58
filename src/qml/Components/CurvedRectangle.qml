import QtQuick 2.15
import QtQuick.Shapes 1.15

// Rectangle with its own radius per corner: [top-left, top-right, bottom-right, bottom-left].
Shape {
    id: shape

    required property var cornersRadius
    property color color: "white"
    property color borderColor: "transparent"
    property int borderWidth: 1

    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    ShapePath {
        fillColor: shape.color
        strokeColor: shape.borderColor
        strokeWidth: shape.borderWidth

        startX: 0
        startY: shape.cornersRadius[0]
        PathQuad { x: shape.cornersRadius[0]; y: 0; controlX: 0; controlY: 0 }
        PathLine { x: shape.width - shape.cornersRadius[1]; y: 0 }
        PathQuad { x: shape.width; y: shape.cornersRadius[1]; controlX: shape.width; controlY: 0 }
        PathLine { x: shape.width; y: shape.height - shape.cornersRadius[2] }
        PathQuad { x: shape.width - shape.cornersRadius[2]; y: shape.height; controlX: shape.width; controlY: shape.height }
        PathLine { x: shape.cornersRadius[3]; y: shape.height }
        PathQuad { x: 0; y: shape.height - shape.cornersRadius[3]; controlX: 0; controlY: shape.height }
        PathLine { x: 0; y: shape.cornersRadius[0] }
    }
}
