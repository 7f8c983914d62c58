#pragma once

#include <QString>

// Vendor libraries (printer, hand-card readers, scale) are loaded by name at run time. On Windows
// the maker's DLL sits beside the program; elsewhere a library with the same entry points (the
// maker's own or our stand-in) is found under the same stem: "POSDLL.dll" -> "libPOSDLL.so".
namespace orv {

// The folder searched: $ORVANE_VENDOR_LIB_DIR when set, else the program's folder.
QString vendorLibraryDir();

// Full path of a vendor library given its Windows file name, e.g. "SensorDll.dll".
QString vendorLibraryPath(const QString &windowsName);

} // namespace orv
