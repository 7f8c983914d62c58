#pragma once

#include "printing/PosDllApi.h"

#include <QString>

// Binding of the receipt-printer library "POSDLL.dll" (libPOSDLL.so beside the program on Linux).
// One binding per process, as the library itself keeps one open port.

// The 41 entry points, in the order they are resolved.
#define ORV_POSDLL_ENTRY_POINTS(X)                                                                 \
    X(POS_Open) X(POS_EnumUSBPrinter) X(POS_Raster_DownloadAndPrintBmp)                            \
    X(POS_Raster_DownloadAndPrintBmpEx) X(POS_SetPrintDensity) X(POS_Close) X(POS_Reset)           \
    X(POS_SetMode) X(POS_SetMotionUnit) X(POS_SetCharSetAndCodePage) X(POS_FeedLine)               \
    X(POS_SetLineSpacing) X(POS_SetRightSpacing) X(POS_PreDownloadBmpToRAM)                        \
    X(POS_PreDownloadBmpsToFlash) X(POS_QueryStatus) X(POS_RTQueryStatus) X(POS_NETQueryStatus)    \
    X(POS_KickOutDrawer) X(POS_CutPaper) X(POS_StartDoc) X(POS_EndDoc) X(POS_EndSaveFile)          \
    X(POS_BeginSaveFile) X(POS_S_SetAreaWidth) X(POS_S_TextOut) X(POS_S_DownloadAndPrintBmp)       \
    X(POS_S_PrintBmpInRAM) X(POS_S_PrintBmpInFlash) X(POS_S_SetBarcode) X(POS_PL_SetArea)          \
    X(POS_PL_TextOut) X(POS_PL_DownloadAndPrintBmp) X(POS_PL_PrintBmpInRAM) X(POS_PL_SetBarcode)   \
    X(POS_PL_Print) X(POS_PL_Clear) X(POS_WriteFile) X(POS_ReadFile) X(POS_SetHandle)              \
    X(POS_GetVersionInfo)

struct PosDllEntryPoints
{
#define ORV_POSDLL_MEMBER(name) name##_t name = nullptr;
    ORV_POSDLL_ENTRY_POINTS(ORV_POSDLL_MEMBER)
#undef ORV_POSDLL_MEMBER
};

// Loads the library from orv::vendorLibraryPath("POSDLL.dll") and resolves the entry points in
// order; true only when the library and all 41 were found. A second call starts over, so a test
// may load another build of the library.
bool LoadPosdll();
// Frees the library when it was loaded (true), else false.
bool UnloadPosdll();
// The resolved entry points; all null until LoadPosdll succeeds.
const PosDllEntryPoints &posDll();
// Handle of the last POS_Open, -1 before any.
POSDLL_HANDLE &posDllHandle();
