/* Entry points of the receipt-printer library "POSDLL.dll" (on Linux our own libPOSDLL.so), as
 * the terminal resolves them. Plain C so that the stand-in library is checked against the same
 * types. Text arguments are zero-terminated bytes in the printer's code page (GB18030). */
#ifndef ORVANE_POSDLLAPI_H
#define ORVANE_POSDLLAPI_H

#include <stdint.h>

#if defined(_WIN32)
/* The convention must match the library's: on 32-bit Windows a __stdcall function removes its own
   arguments from the stack, so a mismatch would leave the stack wrong after the call. */
#define POSDLL_CALL __stdcall
#else
#define POSDLL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* POS_Open modes. */
#define POSDLL_OPEN_PRINTER 20 /* an installed printer by name */
#define POSDLL_OPEN_NETPORT 21 /* a network printer by address */

/* Handle of POS_Open; -1 means the printer could not be opened. */
typedef intptr_t POSDLL_HANDLE;

/* Each function type carries the name of its entry point with _t added, because the macros in
   PosDll.h and PosDll.cpp build the type name that way. The resolved address is cast to the type
   unchecked, so a signature that differs from the library's shows up only at run time. PosPrint
   passes 0 for baudRate, dataBits, stopBits and parity with both open modes. */
typedef POSDLL_HANDLE(POSDLL_CALL *POS_Open_t)(const char *name, int baudRate, int dataBits,
                                                int stopBits, int parity, int mode);
typedef int(POSDLL_CALL *POS_EnumUSBPrinter_t)(char *names, int size);
typedef int(POSDLL_CALL *POS_Raster_DownloadAndPrintBmp_t)(const char *path);
typedef int(POSDLL_CALL *POS_Raster_DownloadAndPrintBmpEx_t)(const char *path, int orgx);
typedef int(POSDLL_CALL *POS_SetPrintDensity_t)(int density);
typedef int(POSDLL_CALL *POS_Close_t)(void);
typedef int(POSDLL_CALL *POS_Reset_t)(void);
/* PosPrint::startDoc() calls this with 0, right after POS_StartDoc, for receipts that ask for
   standard mode. */
typedef int(POSDLL_CALL *POS_SetMode_t)(int mode);
typedef int(POSDLL_CALL *POS_SetMotionUnit_t)(int horizontal, int vertical);
typedef int(POSDLL_CALL *POS_SetCharSetAndCodePage_t)(int charSet, int codePage);
typedef int(POSDLL_CALL *POS_FeedLine_t)(void);
typedef int(POSDLL_CALL *POS_SetLineSpacing_t)(int spacing);
typedef int(POSDLL_CALL *POS_SetRightSpacing_t)(int spacing);
typedef int(POSDLL_CALL *POS_PreDownloadBmpToRAM_t)(const char *path, int id);
typedef int(POSDLL_CALL *POS_PreDownloadBmpsToFlash_t)(const char **paths, int count);
typedef int(POSDLL_CALL *POS_QueryStatus_t)(char *status, int timeoutMs);
typedef int(POSDLL_CALL *POS_RTQueryStatus_t)(char *status);
typedef int(POSDLL_CALL *POS_NETQueryStatus_t)(const char *address, char *status);
typedef int(POSDLL_CALL *POS_KickOutDrawer_t)(int pin, int onTime, int offTime);
/* PosPrint::cutPaper() passes mode 0 and 10 feed lines, after seven line feeds of its own. */
typedef int(POSDLL_CALL *POS_CutPaper_t)(int mode, int feedLines);
typedef int(POSDLL_CALL *POS_StartDoc_t)(void);
typedef int(POSDLL_CALL *POS_EndDoc_t)(void);
typedef int(POSDLL_CALL *POS_EndSaveFile_t)(void);
typedef int(POSDLL_CALL *POS_BeginSaveFile_t)(const char *path, int append);
typedef int(POSDLL_CALL *POS_S_SetAreaWidth_t)(int width);
/* The text ends at its first zero byte, so a NUL inside it would cut the line short; PosPrint
   turns control characters into spaces before the call. It keeps widthTimes at 1 and uses
   heightTimes 2 for taller lines. */
typedef int(POSDLL_CALL *POS_S_TextOut_t)(const char *text, int orgx, int widthTimes,
                                          int heightTimes, int fontType, int fontStyle);
typedef int(POSDLL_CALL *POS_S_DownloadAndPrintBmp_t)(const char *path, int orgx, int mode);
typedef int(POSDLL_CALL *POS_S_PrintBmpInRAM_t)(int id, int orgx, int mode);
typedef int(POSDLL_CALL *POS_S_PrintBmpInFlash_t)(int id, int orgx, int mode);
typedef int(POSDLL_CALL *POS_S_SetBarcode_t)(const char *data, int orgx, int type, int width,
                                             int height, int fontType, int fontPosition,
                                             int dataLength);
typedef int(POSDLL_CALL *POS_PL_SetArea_t)(int left, int top, int width, int height,
                                           int direction);
typedef int(POSDLL_CALL *POS_PL_TextOut_t)(const char *text, int x, int y, int widthTimes,
                                           int heightTimes, int fontType, int fontStyle);
typedef int(POSDLL_CALL *POS_PL_DownloadAndPrintBmp_t)(const char *path, int x, int y, int mode);
typedef int(POSDLL_CALL *POS_PL_PrintBmpInRAM_t)(int id, int x, int y, int mode);
typedef int(POSDLL_CALL *POS_PL_SetBarcode_t)(const char *data, int x, int y, int type, int width,
                                              int height, int fontType, int fontPosition,
                                              int dataLength);
typedef int(POSDLL_CALL *POS_PL_Print_t)(void);
typedef int(POSDLL_CALL *POS_PL_Clear_t)(void);
/* Takes the handle and a length, while the text and bitmap calls take no handle and so depend on
   the port the library holds open. */
typedef int(POSDLL_CALL *POS_WriteFile_t)(POSDLL_HANDLE handle, const char *data, int length);
typedef int(POSDLL_CALL *POS_ReadFile_t)(POSDLL_HANDLE handle, char *data, int length,
                                         int timeoutMs);
/* The handle is as wide as a pointer; kept in an int it could lose its upper half on a 64-bit
   system. */
typedef POSDLL_HANDLE(POSDLL_CALL *POS_SetHandle_t)(POSDLL_HANDLE handle);
typedef int(POSDLL_CALL *POS_GetVersionInfo_t)(int *major, int *minor);

#ifdef __cplusplus
}
#endif

#endif
