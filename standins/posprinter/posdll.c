/* Our own receipt-printer library for platforms without the maker's "POSDLL.dll".
 *
 * It has the same 41 entry points the terminal resolves and turns the calls into ESC/POS bytes,
 * written to what POS_Open names:
 *   - mode 21 (network): "host" or "host:port"; the port defaults to $ORVANE_POSDLL_PORT, else
 *     9100 (the raw printing port of network receipt printers);
 *   - mode 20 (by name): "tcp://host[:port]" as above, or a path (anything holding a "/"): a file,
 *     appended to, or a printer device such as /dev/usb/lp0. Any other name does not open.
 * Text arrives already in the printer's code page (GB18030) and goes out unchanged.
 * One receipt (POS_StartDoc .. POS_EndDoc) is written in one piece. Everything runs on the
 * caller's thread; the library keeps one open port, as the maker's does. */
#define _GNU_SOURCE
#include "printing/PosDllApi.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

/* Bitmap, barcode, density and status calls return POS_UNSUPPORTED and send nothing, which keeps
   them apart from a failed write. */
enum { POS_OK = 0, POS_FAIL = -1, POS_UNSUPPORTED = -2 };

static int g_fd = -1;         /* the open port */
/* Makes writeAll() use send() instead of write(), so it has to be set again whenever g_fd changes. */
static int g_isSocket = 0;
/* Takes priority over g_fd in sink(), and lets emit() work with no port open. */
static int g_saveFd = -1;     /* POS_BeginSaveFile: output goes here instead */
/* While set, emit() gathers bytes in g_doc instead of writing them. */
static int g_inDoc = 0;
static char *g_doc = NULL;    /* bytes of the receipt being built */
/* flushDoc() resets only this length; the buffer and its capacity stay for the next receipt. */
static size_t g_docLen = 0;
static size_t g_docCap = 0;

/* Accepts whole decimal numbers from 1 to 65535999, a range that serves both ports and millisecond
   timeouts. Unset, empty, "0" or "9100x" all give the fallback. */
static int envInt(const char *name, int fallback)
{
    const char *v = getenv(name);
    if (!v || !*v)
        return fallback;
    char *end = NULL;
    long n = strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0 && n < 65536 * 1000L) ? (int)n : fallback;
}

/* Loops because one call may take only part of the data: if 60 of 100 bytes are accepted, the next
   round offers the other 40. After POS_FAIL some bytes may already have gone out. */
static int writeAll(int fd, int isSocket, const char *p, size_t n)
{
    while (n > 0) {
        /* Without MSG_NOSIGNAL, sending to a connection the printer has closed would raise
           SIGPIPE, which by default ends the whole process. */
        ssize_t w = isSocket ? send(fd, p, n, MSG_NOSIGNAL) : write(fd, p, n);
        if (w < 0) {
            /* Interrupted by a signal before anything was written, so the same bytes are offered
               again. */
            if (errno == EINTR)
                continue;
            return POS_FAIL;
        }
        p += w;
        n -= (size_t)w;
    }
    return POS_OK;
}

/* Picks the target at the moment of writing, not when the bytes were produced: an open save file
   wins over the port. */
static int sink(const char *p, size_t n)
{
    if (g_saveFd >= 0)
        return writeAll(g_saveFd, 0, p, n);
    if (g_fd < 0)
        return POS_FAIL;
    return writeAll(g_fd, g_isSocket, p, n);
}

static int flushDoc(void)
{
    int rc = POS_OK;
    if (g_docLen > 0)
        rc = sink(g_doc, g_docLen);
    /* Cleared even after a failed write, so the remains of one receipt are not printed ahead of
       the next. */
    g_docLen = 0;
    return rc;
}

/* The common path for printer commands: straight to sink() outside a document, into g_doc within
   one. In a document, POS_OK therefore means only that the bytes were stored; write errors surface
   when the buffer is flushed. */
static int emit(const void *bytes, size_t n)
{
    if (g_fd < 0 && g_saveFd < 0)
        return POS_FAIL;
    if (!g_inDoc)
        return sink((const char *)bytes, n);
    /* Doubling keeps reallocations rare. With 4000 bytes held and 5000 more arriving, 9000 are
       needed, so the capacity goes from 4096 through 8192 to 16384. */
    if (g_docLen + n > g_docCap) {
        size_t cap = g_docCap ? g_docCap : 4096;
        while (cap < g_docLen + n)
            cap *= 2;
        /* A failed realloc leaves the old block valid, so g_doc is replaced only after the check
           and the bytes gathered so far survive. */
        char *grown = realloc(g_doc, cap);
        if (!grown)
            return POS_FAIL;
        g_doc = grown;
        g_docCap = cap;
    }
    memcpy(g_doc + g_docLen, bytes, n);
    g_docLen += n;
    return POS_OK;
}

static int emit2(unsigned char a, unsigned char b)
{
    unsigned char c[2] = {a, b};
    return emit(c, 2);
}

static int emit3(unsigned char a, unsigned char b, unsigned char c)
{
    unsigned char d[3] = {a, b, c};
    return emit(d, 3);
}

/* Turns a magnification of 1 to 8 into the 0 to 7 that GS ! expects. Out-of-range values are
   pulled in: 0 becomes normal size, 12 becomes eightfold. */
static unsigned char clampTimes(int times)
{
    if (times < 1)
        return 0;
    if (times > 8)
        return 7;
    return (unsigned char)(times - 1);
}

static void closePort(void)
{
    if (g_fd >= 0) {
        /* Must come before close(): a receipt that never got its POS_EndDoc is still written out
           here. */
        flushDoc();
        close(g_fd);
    }
    g_fd = -1;
    g_isSocket = 0;
    g_inDoc = 0;
    g_docLen = 0;
}

/* "host", "host:port" or "[v6]:port". */
static int openNetwork(const char *address)
{
    char host[256];
    char port[16];
    /* The default goes in first; a port given in the address overwrites it further down. */
    snprintf(port, sizeof port, "%d", envInt("ORVANE_POSDLL_PORT", 9100));
    const char *colon = NULL;
    /* With brackets, a port is looked for only after the closing one, so the colons inside an IPv6
       address are not mistaken for the separator. */
    if (address[0] == '[') {
        const char *close = strchr(address, ']');
        if (!close || (size_t)(close - address - 1) >= sizeof host)
            return -1;
        memcpy(host, address + 1, (size_t)(close - address - 1));
        host[close - address - 1] = '\0';
        if (close[1] == ':')
            colon = close + 1;
    } else {
        /* "printer:9101" splits into the 7-character host "printer" and port "9101"; with no colon
           the whole text is the host. */
        colon = strrchr(address, ':');
        size_t len = colon ? (size_t)(colon - address) : strlen(address);
        if (len == 0 || len >= sizeof host)
            return -1;
        memcpy(host, address, len);
        host[len] = '\0';
    }
    if (colon) {
        /* An empty port, or one too long for the buffer with its terminator, is refused before the
           strcpy. */
        if (strlen(colon + 1) == 0 || strlen(colon + 1) >= sizeof port)
            return -1;
        strcpy(port, colon + 1);
    }

    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *list = NULL;
    if (getaddrinfo(host, port, &hints, &list) != 0)
        return -1;

    const int timeoutMs = envInt("ORVANE_POSDLL_TIMEOUT_MS", 3000);
    int fd = -1;
    for (struct addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next) {
        /* Non-blocking, so that connect() returns at once and poll() can limit the wait. The limit
           applies to each address: a name with three silent addresses can take 9 seconds at the
           default 3000 ms. */
        int s = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (s < 0)
            continue;
        int rc = connect(s, ai->ai_addr, ai->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            struct pollfd p = {s, POLLOUT, 0};
            int err = 0;
            socklen_t errLen = sizeof err;
            /* POLLOUT is also raised when a connection attempt has failed, so only SO_ERROR tells
               whether it succeeded. */
            if (poll(&p, 1, timeoutMs) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &errLen) == 0
                && err == 0)
                rc = 0;
        }
        if (rc == 0) {
            /* Back to blocking mode, or writeAll() would fail with EAGAIN as soon as the send
               buffer was full. */
            fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK);
            /* A printer that stops reading must not hang the terminal. */
            struct timeval tv = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
            /* When the limit passes, send() fails and writeAll() returns POS_FAIL. A timeout of
               3500 ms is split into 3 seconds and 500000 microseconds. */
            setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            fd = s;
        } else {
            close(s);
        }
    }
    freeaddrinfo(list);
    g_isSocket = fd >= 0;
    return fd;
}

static int openPath(const char *path)
{
    /* O_NONBLOCK so that a device or pipe nobody serves fails at once instead of hanging; a
     * printer device that is not there is not created as a file. */
    const int create = strncmp(path, "/dev/", 5) == 0 ? 0 : O_CREAT;
    /* O_NOCTTY keeps a terminal device from becoming the controlling terminal of the process. */
    int fd = open(path, O_WRONLY | create | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    /* Only the opening had to be non-blocking; later writes should wait for a busy printer rather
       than fail. */
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    g_isSocket = 0;
    return fd;
}

/* The serial line settings are ignored. The port open until now is closed first, so it is gone
   even if the new name is empty or cannot be opened. */
EXPORT POSDLL_HANDLE POS_Open(const char *name, int baudRate, int dataBits, int stopBits, int parity,
                              int mode)
{
    (void)baudRate; (void)dataBits; (void)stopBits; (void)parity;
    closePort();
    if (!name || !*name)
        return -1;
    if (mode == POSDLL_OPEN_NETPORT)
        g_fd = openNetwork(name);
    else if (strncmp(name, "tcp://", 6) == 0)
        g_fd = openNetwork(name + 6);
    else if (strchr(name, '/'))
        g_fd = openPath(name);
    else
        g_fd = -1;
    /* The handle is the descriptor number itself, which lets POS_WriteFile and POS_ReadFile use it
       directly. */
    return g_fd < 0 ? -1 : (POSDLL_HANDLE)g_fd;
}

/* The result counts each device found, including those whose path did not fit into the buffer. */
EXPORT int POS_EnumUSBPrinter(char *names, int size)
{
    /* Device paths of the USB printer class, separated by ';'. */
    int count = 0;
    size_t used = 0;
    if (names && size > 0)
        names[0] = '\0';
    for (int i = 0; i < 16; ++i) {
        char path[32];
        snprintf(path, sizeof path, "/dev/usb/lp%d", i);
        if (access(path, F_OK) != 0)
            continue;
        size_t need = strlen(path) + (count ? 1 : 0);
        /* The strict comparison reserves the terminator: "/dev/usb/lp0" has 12 characters and
           needs 13 bytes, and two such paths with their separator need 26. */
        if (names && used + need < (size_t)size) {
            if (count)
                names[used++] = ';';
            strcpy(names + used, path);
            used += strlen(path);
        }
        ++count;
    }
    return count;
}

EXPORT int POS_Raster_DownloadAndPrintBmp(const char *path) { (void)path; return POS_UNSUPPORTED; }
EXPORT int POS_Raster_DownloadAndPrintBmpEx(const char *path, int orgx)
{
    (void)path; (void)orgx;
    return POS_UNSUPPORTED;
}
EXPORT int POS_SetPrintDensity(int density) { (void)density; return POS_UNSUPPORTED; }

/* Closes the port only; a save file stays open until POS_EndSaveFile. */
EXPORT int POS_Close(void)
{
    if (g_fd < 0)
        return POS_FAIL;
    closePort();
    return POS_OK;
}

EXPORT int POS_Reset(void) { return emit2(0x1B, '@'); }                       /* ESC @ */

/* Mode 0 selects standard mode, any other value page mode, which the POS_PL_ calls work in. */
EXPORT int POS_SetMode(int mode) { return emit2(0x1B, mode == 0 ? 'S' : 'L'); } /* ESC S / ESC L */

EXPORT int POS_SetMotionUnit(int horizontal, int vertical)
{
    unsigned char c[4] = {0x1D, 'P', (unsigned char)horizontal, (unsigned char)vertical};
    return emit(c, 4);                                                        /* GS P x y */
}

EXPORT int POS_SetCharSetAndCodePage(int charSet, int codePage)
{
    if (emit3(0x1B, 'R', (unsigned char)charSet) != POS_OK)                   /* ESC R n */
        return POS_FAIL;
    return emit3(0x1B, 't', (unsigned char)codePage);                         /* ESC t n */
}

EXPORT int POS_FeedLine(void)
{
    unsigned char lf = 0x0A;
    return emit(&lf, 1);
}

EXPORT int POS_SetLineSpacing(int spacing) { return emit3(0x1B, '3', (unsigned char)spacing); }
EXPORT int POS_SetRightSpacing(int spacing) { return emit3(0x1B, ' ', (unsigned char)spacing); }

EXPORT int POS_PreDownloadBmpToRAM(const char *path, int id) { (void)path; (void)id; return POS_UNSUPPORTED; }
EXPORT int POS_PreDownloadBmpsToFlash(const char **paths, int count)
{
    (void)paths; (void)count;
    return POS_UNSUPPORTED;
}

/* The port is write-only here: nothing reads the printer's status back. */
EXPORT int POS_QueryStatus(char *status, int timeoutMs)
{
    (void)status; (void)timeoutMs;
    return POS_UNSUPPORTED;
}
EXPORT int POS_RTQueryStatus(char *status) { (void)status; return POS_UNSUPPORTED; }
EXPORT int POS_NETQueryStatus(const char *address, char *status)
{
    (void)address; (void)status;
    return POS_UNSUPPORTED;
}

/* The printer counts both times in units of 2 ms, so an onTime of 50 gives a 100 ms pulse. */
EXPORT int POS_KickOutDrawer(int pin, int onTime, int offTime)
{
    unsigned char c[5] = {0x1B, 'p', (unsigned char)pin, (unsigned char)onTime, (unsigned char)offTime};
    return emit(c, 5);                                                        /* ESC p m t1 t2 */
}

/* Functions 65 (full cut) and 66 (partial cut) feed the paper before cutting. The printer takes
   feedLines as motion units, not text lines. */
EXPORT int POS_CutPaper(int mode, int feedLines)
{
    unsigned char c[4] = {0x1D, 'V', (unsigned char)(mode == 0 ? 65 : 66), (unsigned char)feedLines};
    return emit(c, 4);                                                        /* GS V m n */
}

EXPORT int POS_StartDoc(void)
{
    if (g_fd < 0 && g_saveFd < 0)
        return POS_FAIL;
    /* Writes out what a receipt without POS_EndDoc left behind, so that it does not merge with the
       new one. */
    flushDoc();
    g_inDoc = 1;
    /* ESC @ starts the receipt from the printer's defaults; FS & selects 2-byte (GB18030) text. */
    unsigned char c[4] = {0x1B, '@', 0x1C, '&'};
    return emit(c, 4);
}

EXPORT int POS_EndDoc(void)
{
    if (!g_inDoc)
        return POS_FAIL;
    /* Document mode ends even if the write fails, and later calls go straight out again. The
       result covers the receipt's remaining bytes as a whole. */
    g_inDoc = 0;
    return flushDoc();
}

EXPORT int POS_BeginSaveFile(const char *path, int append)
{
    if (!path || !*path)
        return POS_FAIL;
    if (g_saveFd >= 0)
        close(g_saveFd);
    /* From here sink() prefers this file, also for receipt bytes buffered earlier. If opening
       fails, the descriptor is -1 and output goes to the port again. */
    g_saveFd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    return g_saveFd < 0 ? POS_FAIL : POS_OK;
}

EXPORT int POS_EndSaveFile(void)
{
    if (g_saveFd < 0)
        return POS_FAIL;
    /* Has to run while g_saveFd is still set; after the reset, the buffered bytes would go to the
       port instead. */
    flushDoc();
    close(g_saveFd);
    g_saveFd = -1;
    return POS_OK;
}

/* The width goes out low byte first: 576 is 0x0240 and is sent as 0x40, 0x02. */
EXPORT int POS_S_SetAreaWidth(int width)
{
    unsigned char c[4] = {0x1D, 'W', (unsigned char)(width & 0xFF), (unsigned char)((width >> 8) & 0xFF)};
    return emit(c, 4);                                                        /* GS W nL nH */
}

/* Sends the size with each text, so none inherits the size of the one before. Null text sets the
   size alone. */
static int textAt(const char *text, int widthTimes, int heightTimes)
{
    /* Width sits in the high four bits and height in the low four: double width with triple height
       gives 0x12. */
    unsigned char size = (unsigned char)((clampTimes(widthTimes) << 4) | clampTimes(heightTimes));
    if (emit3(0x1D, '!', size) != POS_OK)                                     /* GS ! n */
        return POS_FAIL;
    return text ? emit(text, strlen(text)) : POS_OK;
}

EXPORT int POS_S_TextOut(const char *text, int orgx, int widthTimes, int heightTimes, int fontType,
                         int fontStyle)
{
    (void)fontType; (void)fontStyle;
    /* For 0 or less no position is sent, and the text continues where the previous one stopped. */
    if (orgx > 0) {
        unsigned char c[4] = {0x1B, '$', (unsigned char)(orgx & 0xFF), (unsigned char)((orgx >> 8) & 0xFF)};
        if (emit(c, 4) != POS_OK)                                             /* ESC $ nL nH */
            return POS_FAIL;
    }
    return textAt(text, widthTimes, heightTimes);
}

EXPORT int POS_S_DownloadAndPrintBmp(const char *path, int orgx, int mode)
{
    (void)path; (void)orgx; (void)mode;
    return POS_UNSUPPORTED;
}
EXPORT int POS_S_PrintBmpInRAM(int id, int orgx, int mode)
{
    (void)id; (void)orgx; (void)mode;
    return POS_UNSUPPORTED;
}
EXPORT int POS_S_PrintBmpInFlash(int id, int orgx, int mode)
{
    (void)id; (void)orgx; (void)mode;
    return POS_UNSUPPORTED;
}
EXPORT int POS_S_SetBarcode(const char *data, int orgx, int type, int width, int height, int fontType,
                            int fontPosition, int dataLength)
{
    (void)data; (void)orgx; (void)type; (void)width; (void)height; (void)fontType; (void)fontPosition;
    (void)dataLength;
    return POS_UNSUPPORTED;
}

/* Area values are sent low byte first, so a width of 384 becomes 0x80, 0x01. The direction follows
   as a second command, skipped if the first one fails. */
EXPORT int POS_PL_SetArea(int left, int top, int width, int height, int direction)
{
    unsigned char c[10] = {0x1B, 'W', (unsigned char)(left & 0xFF), (unsigned char)(left >> 8),
                           (unsigned char)(top & 0xFF), (unsigned char)(top >> 8),
                           (unsigned char)(width & 0xFF), (unsigned char)(width >> 8),
                           (unsigned char)(height & 0xFF), (unsigned char)(height >> 8)};
    if (emit(c, 10) != POS_OK)                                                /* ESC W */
        return POS_FAIL;
    return emit3(0x1B, 'T', (unsigned char)direction);                        /* ESC T n */
}

EXPORT int POS_PL_TextOut(const char *text, int x, int y, int widthTimes, int heightTimes, int fontType,
                          int fontStyle)
{
    (void)fontType; (void)fontStyle;
    /* Both coordinates are sent even when they are 0, unlike in POS_S_TextOut, so text never
       depends on where the last one ended. */
    unsigned char c[8] = {0x1B, '$', (unsigned char)(x & 0xFF), (unsigned char)(x >> 8),
                          0x1D, '$', (unsigned char)(y & 0xFF), (unsigned char)(y >> 8)};
    if (emit(c, 8) != POS_OK)                                                 /* ESC $, GS $ */
        return POS_FAIL;
    return textAt(text, widthTimes, heightTimes);
}

EXPORT int POS_PL_DownloadAndPrintBmp(const char *path, int x, int y, int mode)
{
    (void)path; (void)x; (void)y; (void)mode;
    return POS_UNSUPPORTED;
}
EXPORT int POS_PL_PrintBmpInRAM(int id, int x, int y, int mode)
{
    (void)id; (void)x; (void)y; (void)mode;
    return POS_UNSUPPORTED;
}
EXPORT int POS_PL_SetBarcode(const char *data, int x, int y, int type, int width, int height, int fontType,
                             int fontPosition, int dataLength)
{
    (void)data; (void)x; (void)y; (void)type; (void)width; (void)height; (void)fontType;
    (void)fontPosition; (void)dataLength;
    return POS_UNSUPPORTED;
}
/* ESC FF prints the page but keeps its contents, so the same page can be printed again until
   POS_PL_Clear empties it. */
EXPORT int POS_PL_Print(void) { return emit2(0x1B, 0x0C); }                 /* ESC FF */
EXPORT int POS_PL_Clear(void) { unsigned char can = 0x18; return emit(&can, 1); } /* CAN */

EXPORT int POS_WriteFile(POSDLL_HANDLE handle, const char *data, int length)
{
    if (handle < 0 || !data || length < 0)
        return POS_FAIL;
    /* Data for the open port goes through emit(), which keeps it in order with a receipt in
       progress and honours a save file. Other handles are written to directly. Success returns the
       length, not POS_OK. */
    if (handle == g_fd)
        return emit(data, (size_t)length) == POS_OK ? length : POS_FAIL;
    return writeAll((int)handle, 0, data, (size_t)length) == POS_OK ? length : POS_FAIL;
}

EXPORT int POS_ReadFile(POSDLL_HANDLE handle, char *data, int length, int timeoutMs)
{
    if (handle < 0 || !data || length <= 0)
        return POS_FAIL;
    struct pollfd p = {(int)handle, POLLIN, 0};
    /* 0 means nothing arrived in time; a negative timeoutMs makes poll() wait without limit. */
    if (poll(&p, 1, timeoutMs) != 1)
        return 0;
    ssize_t n = read((int)handle, data, (size_t)length);
    return n < 0 ? POS_FAIL : (int)n;
}

/* The previous descriptor is returned without being closed, so closing it is now up to the caller. */
EXPORT POSDLL_HANDLE POS_SetHandle(POSDLL_HANDLE handle)
{
    POSDLL_HANDLE previous = g_fd;
    /* Flushed before the switch, so bytes gathered for the old port do not end up on the new one. */
    flushDoc();
    g_fd = (int)handle;
    struct stat st;
    /* The caller passes a bare number, so fstat() has to find out whether it is a socket. A
       negative handle leaves no port open. */
    g_isSocket = g_fd >= 0 && fstat(g_fd, &st) == 0 && S_ISSOCK(st.st_mode);
    return previous;
}

/* A test build leaves the last entry point out, to show that the terminal then prints nothing. */
#ifndef POSDLL_WITHOUT_VERSION_INFO
EXPORT int POS_GetVersionInfo(int *major, int *minor)
{
    if (major)
        *major = 1;
    if (minor)
        *minor = 0;
    return POS_OK;
}
#endif

/* The exports must match the types the terminal resolves them as. */
#define CHECK(name) __attribute__((unused)) static const name##_t check_##name = name
/* Each line assigns a function to a constant of its matching _t type, so a signature that drifts
   from the declared type shows up at compile time. */
CHECK(POS_Open);
CHECK(POS_Reset);
CHECK(POS_StartDoc);
CHECK(POS_SetMode);
CHECK(POS_S_TextOut);
CHECK(POS_FeedLine);
CHECK(POS_CutPaper);
CHECK(POS_EndDoc);
CHECK(POS_Close);
CHECK(POS_EnumUSBPrinter);
CHECK(POS_SetCharSetAndCodePage);
CHECK(POS_KickOutDrawer);
CHECK(POS_BeginSaveFile);
CHECK(POS_EndSaveFile);
CHECK(POS_PL_TextOut);
CHECK(POS_WriteFile);
CHECK(POS_ReadFile);
CHECK(POS_SetHandle);
