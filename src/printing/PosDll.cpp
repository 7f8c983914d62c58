/*
 * Holds the process-wide binding of the receipt-printer library: the QLibrary, the table of
 * resolved functions and the handle of the last opened port. LoadPosdll() fills the table,
 * UnloadPosdll() empties it, and posDll() and posDllHandle() give callers references to these same
 * statics.
 */
#include "printing/PosDll.h"

#include "devices/VendorLibrary.h"

#include <QDebug>
#include <QLibrary>

namespace {

QLibrary *g_library = nullptr;
PosDllEntryPoints g_entries;
POSDLL_HANDLE g_handle = -1;

} // namespace

bool LoadPosdll()
{
    // Frees the library of an earlier call, which would leak when g_library is replaced below.
    UnloadPosdll();
    g_entries = PosDllEntryPoints();
    g_library = new QLibrary(orv::vendorLibraryPath(QStringLiteral("POSDLL.dll")));
    if (!g_library->load()) {
        qInfo().noquote() << "receipt printer library not loaded:" << g_library->errorString();
        return false;
    }
    // Stops at the first missing name; the library itself stays loaded until UnloadPosdll.
#define ORV_POSDLL_RESOLVE(name)                                                                   \
    g_entries.name = reinterpret_cast<name##_t>(g_library->resolve(#name));                       \
    if (!g_entries.name) {                                                                         \
        qInfo().noquote() << "receipt printer library lacks" << #name;                            \
        return false;                                                                              \
    }
    ORV_POSDLL_ENTRY_POINTS(ORV_POSDLL_RESOLVE)
#undef ORV_POSDLL_RESOLVE
    return true;
}

bool UnloadPosdll()
{
    if (!g_library)
        return false;
    const bool wasLoaded = g_library->isLoaded();
    // Deleting a QLibrary does not unload it, so unload() has to come first.
    if (wasLoaded)
        g_library->unload();
    delete g_library;
    g_library = nullptr;
    // The old addresses point into a library that may be gone, so they go back to null.
    g_entries = PosDllEntryPoints();
    g_handle = -1;
    return wasLoaded;
}

const PosDllEntryPoints &posDll()
{
    return g_entries;
}

POSDLL_HANDLE &posDllHandle()
{
    return g_handle;
}
