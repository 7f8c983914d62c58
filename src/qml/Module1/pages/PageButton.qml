import QtQuick 2.15
import "../../Components"

// The buttons of the room pages: the confirm button (default) and the card entry.
TextButton {
    width: 120
    height: 40
    radius: 3
    buttonColor: "#11B698"
    pixelSize: 18
}
