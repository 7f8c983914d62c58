pragma Singleton
import QtQuick 2.15

// The colours and font sizes that more than one page or dialog uses, in one place. A colour that
// only one file draws may stay in that file; a second file that needs it takes it from here.
QtObject {
    // -- bars and buttons
    readonly property color headerColor: "#1170FE"        // header bars, count-control glyphs
    readonly property color buttonColor: "#169CCC"        // "确  定" of the entry dialogs
    readonly property color disabledColor: "#C7C8C9"      // a disabled button
    readonly property color confirmColor: "#18B124"       // the green "确 定" of keypads and messages
    readonly property color cancelColor: "#BDC3C7"        // the grey "取 消" beside it
    readonly property color dismissColor: "#7F8C8D"       // a "取 消" on its own: enabled, unlike disabledColor
    readonly property color keyColor: "#3498DB"           // keypad keys
    readonly property color chosenColor: "#16D098"        // a chosen choice tile or chip
    readonly property color unchosenColor: "#C3C2C2"      // the others
    readonly property color warnColor: "#EE6826"          // clear and quit glyphs

    // -- panels, fields and texts
    readonly property color textColor: "#4B4B4C"          // dark grey titles and captions
    readonly property color panelColor: "#F8F9FA"         // panels of the entry dialogs
    readonly property color inputBoxColor: "#F5F5F5"      // remark boxes
    readonly property color fieldBorderColor: "#0BA3FF"   // the frame of an entry field
    readonly property color placeholderColor: "#B4B5B6"
    readonly property color priceColor: "#D04444"
    readonly property color countTileColor: "#F1F8FE"     // minus and plus tiles
    readonly property color pageGroundColor: "#F7F7F8"    // the ground of the room pages' grids
    readonly property color pickColor: "#398FFF"          // a picked room action, fee plan or reason
    readonly property color targetIdleColor: "#D5D4D4"    // a target room not picked
    readonly property color entryColor: "#18B22D"         // the green entry buttons of the room pages
    readonly property color idleTileColor: "#EBEBEB"      // an unpicked room tile or room action
    readonly property color midGreyColor: "#6D6E6F"       // tick-box frames, texts of idle card tiles
    readonly property color cardTileColor: "#A154EE"      // a hand-card tile, a chosen room
    readonly property color captionGreyColor: "#474748"   // captions of the room dialogs and pages
    readonly property color stepColor: "#2D89DA"          // hours controls and blue glyphs of the room pages

    // -- room operation pages
    readonly property color roomTileTextColor: "#6A6969"
    readonly property color cardChosenColor: "#27B2CA"    // a card chosen for the operation
    readonly property color cardIdleColor: "#D8D9D9"

    // -- font sizes (pixels)
    readonly property int buttonPixelSize: 16             // text buttons
    readonly property int inputPixelSize: 14              // remark boxes
    readonly property int backPixelSize: 18               // "返回" of a back header
    readonly property int titlePixelSize: 20              // title of a back header
    readonly property int keyPixelSize: 30                // keypad key captions
    readonly property int padButtonPixelSize: 36          // "取 消" / "确 定" beside a keypad
    readonly property int placeholderPixelSize: 32        // the name of a screen still to come
}
