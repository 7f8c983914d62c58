import QtQuick 2.15

// Shown until the technician is loaded; a failed load leaves it up.
Item {
    objectName: "loadingServerPage"
}
