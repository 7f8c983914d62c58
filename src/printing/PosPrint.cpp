/*
 * Turns record structs carried in a QVariant into printed receipts. PosPrint::print() opens the
 * device, picks the layout and number of copies by kind, and closes the port. Each record layout
 * takes its struct out of the variant, then runs startDoc(), a series of line() and columns()
 * calls, and endDoc(), which cuts the paper. All text leaves through posTextOut(), which pads it
 * to the line and sends GB18030 bytes, so widths are counted in bytes of that encoding. The
 * library binding and port handle are shared by the whole process through posDll() and
 * posDllHandle().
 */
#include "printing/PosPrint.h"

#include "common/Figures.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "common/Singleton.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "devices/VendorLibrary.h"
#include "printing/PosDll.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QTextCodec>

namespace {

const QString kBadData = QStringLiteral("打印失败【数据格式转换不正确】");
const QString kNotConnected = QStringLiteral("打印失败,未正确连接打印机");

QString dashedRule()
{
    return QString(PosPrint::kLineWidth, QLatin1Char('-'));
}

QString doubleRule()
{
    return QString(PosPrint::kLineWidth, QLatin1Char('='));
}

// Receipts are GB18030 on every platform: the widths count its bytes and the printer gets them.
QTextCodec *receiptCodec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GB18030");
    return codec;
}

QByteArray toPrinterBytes(const QString &text)
{
    return receiptCodec()->fromUnicode(text);
}

// Number of UTF-16 units of the character starting at i (a surrogate pair stays whole).
int charUnits(const QString &text, int i)
{
    // A high surrogate without its partner counts as one unit, so loops that step by this result
    // still advance and stay inside the text.
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// Printed texts come from the server and the operator: a control character among them would reach
// the printer as a command (ESC p opens the cash drawer, GS V cuts the paper) or break the line.
// Each is printed as a space; an ASCII control takes one byte as the space does, so the layout
// made with it stands.
QString printable(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

QString noBreaks(QString text)
{
    return text.remove(QLatin1Char('\n'));
}

// Figures as the screens show them (common/Figures.h): money with two decimals, quantities with at
// most three, both rounded on their decimal value.
QString money(double value)
{
    return orv::moneyText(value);
}

QString qty(double value)
{
    return orv::qtyText(value);
}

} // namespace

void orv::registerPrintRecords()
{
    // Registering the same type and name again gives the same id, so each new PosPrint may call
    // this.
    qRegisterMetaType<consumer_print_struct>("consumer_print_struct");
    qRegisterMetaType<open_room_print_struct>("open_room_print_struct");
    qRegisterMetaType<leave_room_print_struct>("leave_room_print_struct");
    qRegisterMetaType<end_server_print_struct>("end_server_print_struct");
    qRegisterMetaType<js_server_print>("js_server_print");
    qRegisterMetaType<sell_sum_print_struct>("sell_sum_print_struct");
    qRegisterMetaType<stock_print_struct>("stock_print_struct");
}

namespace {

// The system's printers, through the printer module beside the program (found as the vendor
// libraries are); none, with one log line, when it does not load.
QStringList systemPrinterNames()
{
    using Entry = void (*)(QStringList *);
    // The lookup runs at the first call only and its result is kept, null included, so a module
    // that was missing then is not tried again.
    static const Entry entry = [] {
        QLibrary module(QDir(orv::vendorLibraryDir()).filePath(QStringLiteral("orvane_printers")));
        const auto found = reinterpret_cast<Entry>(module.resolve("orvane_printer_names"));   // stays loaded
        if (!found)
            qWarning().noquote() << "打印机列表模块加载失败:" << module.errorString();
        return found;
    }();
    QStringList names;
    if (entry)
        entry(&names);
    return names;
}

}   // namespace

QStringList orv::installedPrinterNames()
{
    QStringList names = systemPrinterNames();
#ifndef Q_OS_WIN
    // Names from ORVANE_PRINTERS come after the system's, trimmed and without repeats: "A; B;;A"
    // adds A and B once each.
    const QStringList extra =
        qEnvironmentVariable("ORVANE_PRINTERS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : extra) {
        const QString name = entry.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
#endif
    return names;
}

PosPrint *PosPrint::getInstance()
{
    return orv::Singleton<PosPrint>::instance([] { return new PosPrint(orv::installedPrinterNames()); });
}

PosPrint::PosPrint(const QStringList &installedPrinters, QObject *parent)
    : QObject(parent)
    , m_message(MyMessage::getInstance())
    , m_config(GlobalConfig::getInstance())
{
    orv::registerPrintRecords();
    // The binding belongs to the process, not to this object: LoadPosdll() frees what an earlier
    // instance loaded, and the destructor unloads it for everyone. That is why users of the
    // library test POS_Open as well as m_isLoaded.
    m_isLoaded = LoadPosdll();

    const QString wanted = orv::getSqlData(orv::keys::kPrint);
    // The saved name is taken only when it exactly equals an installed printer; otherwise
    // m_printerName keeps its initial value.
    for (const QString &name : installedPrinters) {
        if (name == wanted) {
            m_printerName = name;
            break;
        }
    }
    m_hasMargin = orv::getSqlData(orv::keys::kPrintMode) != QLatin1String("1");
    m_isSinglePrint = orv::localFlag(orv::keys::kIsSinglePrint);
    m_isOpenRoomPrint = orv::localFlag(orv::keys::kIsOpenRoomPrint);
}

PosPrint::~PosPrint()
{
    UnloadPosdll();
}

QString PosPrint::storeName() const
{
    return m_config->storeName();
}

int PosPrint::copies() const
{
    // Missing parameters and a count of zero or less both give 0, which print() treats as no
    // receipt.
    const QtParamsDto *params = m_config->qtParams();
    return params && params->bill_pages_xfd() > 0 ? params->bill_pages_xfd() : 0;
}

int PosPrint::cappedCopies(int configured, QLatin1String setting)
{
    // A negative count gives 0 without a warning; only a count above kMaxCopies is reported. The
    // setting name goes to a %s, so it must wrap a zero-terminated literal.
    if (configured <= kMaxCopies)
        return qMax(0, configured);
    qWarning("%s %d is more than a print makes: %d copies", setting.data(), configured, kMaxCopies);
    return kMaxCopies;
}

int PosPrint::voucherCopies(int configured)
{
    return cappedCopies(configured, orv::keys::kStopServerPrintCount);
}

// ---- connection

bool PosPrint::openDevice(const QString &addr, const QString &net)
{
    const PosDllEntryPoints &dll = posDll();
    // A non-empty net selects the network port at addr, and only that branch resets the printer.
    // Otherwise the printer chosen in the constructor is opened by name and addr is not used.
    if (!net.isEmpty()) {
        posDllHandle() = dll.POS_Open(toPrinterBytes(addr).constData(), 0, 0, 0, 0, POSDLL_OPEN_NETPORT);
        if (posDllHandle() != -1) {
            dll.POS_Reset();
            return true;
        }
    } else {
        posDllHandle() = dll.POS_Open(toPrinterBytes(m_printerName).constData(), 0, 0, 0, 0,
                                      POSDLL_OPEN_PRINTER);
        if (posDllHandle() != -1)
            return true;
    }
    m_message->ShowError(kNotConnected);
    return false;
}

// Opens a printer by name and leaves the port open. Unlike openDevice() it shows no message on
// failure; the result alone tells.
bool PosPrint::openPrinter(const QString &name)
{
    if (!m_isLoaded || !posDll().POS_Open)
        return false;
    posDllHandle() = posDll().POS_Open(toPrinterBytes(name).constData(), 0, 0, 0, 0, POSDLL_OPEN_PRINTER);
    return posDllHandle() != -1;
}

bool PosPrint::openNetPort(const QString &addr)
{
    if (!m_isLoaded || !posDll().POS_Open)
        return false;
    posDllHandle() = posDll().POS_Open(toPrinterBytes(addr).constData(), 0, 0, 0, 0, POSDLL_OPEN_NETPORT);
    return posDllHandle() != -1;
}

// ---- dispatch

void PosPrint::print(int kind, QVariant data, QString addr, QString net)
{
    // Tested before the device is opened, so a receipt that is switched off causes no connection
    // and no error message.
    if (kind == OpenRoom && !m_isOpenRoomPrint)
        return;
    // A library unloaded by another instance (tests only) counts as not loaded.
    if (!m_isLoaded || !posDll().POS_Open)
        return;
    if (!openDevice(addr, net))
        return;

    // The cases leave by break, not return, so that POS_Close() below runs for the port opened
    // above, also when a layout rejects its data.
    switch (kind) {
    case Consumption: {
        // printConsumer() makes the same check, but here it comes before the loops: bad data gives
        // one message instead of one for each copy, and the record can be split by item below.
        if (!data.canConvert<consumer_print_struct>()) {
            m_message->showError(kBadData);
            break;
        }
        const int count = copies();
        if (count <= 0)
            break;
        if (!m_isSinglePrint) {
            for (int n = 1; n <= count; ++n)
                printConsumer(data, Consumption, n);
            break;
        }
        // With single print on, the count only decides whether anything is printed. Each item gets
        // one receipt of its own, numbered 1, with totals for that item alone: three items and a
        // count of 2 give three receipts, not six.
        const consumer_print_struct record = data.value<consumer_print_struct>();
        for (const consumer_item_struct &item : record.items) {
            consumer_print_struct single = record;
            single.items = {item};
            printConsumer(QVariant::fromValue(single), Consumption, 1);
        }
        break;
    }
    case ConsumptionReprint:
        // A reprint is one receipt, whatever copies() says.
        printConsumer(data, ConsumptionReprint, 1);
        break;
    case ConsumptionRefund:
    case QuickEntry: {
        const int count = copies();
        for (int n = 1; n <= count; ++n)
            printConsumer(data, kind, n);
        break;
    }
    case TechVoucher:
    case TechVoucherReprint:
        printJsEndServer(data, kind);
        break;
    case AreaSales:
        printConsumerSum(data);
        break;
    case Stock:
        printStock(data);
        break;
    case OpenRoom:
        printOpenRoom(data);
        break;
    case LeaveRoom: {
        const int count = cappedCopies(m_config->leaveRoomPrintCount, orv::keys::kLeaveRoomPrintCount);
        for (int n = 0; n < count; ++n)
            printLeaveRoom(data);
        break;
    }
    case EndService: {
        const int count = voucherCopies(m_config->stopServerPrintCount);
        for (int n = 0; n < count; ++n)
            printJsServer(data);
        break;
    }
    case Test:
        printTest();
        break;
    default:
        break;
    }
    // posDllHandle() keeps the value of the closed port, so it does not tell whether a port is
    // open.
    posDll().POS_Close();
}

// ---- text measure

int PosPrint::getLength(const QString &text)
{
    // Length in GB18030 bytes, which the layouts treat as print columns: "A1" is 2 and "工号" is 4,
    // though both have two characters.
    return toPrinterBytes(text).size();
}

// Cuts text to len bytes without splitting a character and fills what is left with spaces: "项目名称"
// (8 bytes) cut to 5 gives "项目" and one space. A text that already fits comes back unpadded, and
// one made only of blanks comes back empty.
QString PosPrint::subStringByByte(const QString &text, int start, int len)
{
    if (text.trimmed().isEmpty())
        return QString();
    // Leading characters that end within the first `start` bytes are skipped (callers pass 0).
    int from = 0;
    for (int skipped = 0; from < text.size() && skipped < start;) {
        const int units = charUnits(text, from);
        skipped += getLength(text.mid(from, units));
        from += units;
    }
    const QString rest = text.mid(from);
    if (getLength(rest) <= len)
        return rest;
    int bytes = 0;
    int end = 0;
    while (end < rest.size()) {
        const int units = charUnits(rest, end);
        const int width = getLength(rest.mid(end, units));
        if (bytes + width > len)
            break;
        bytes += width;
        end += units;
    }
    return rest.left(end) + QString(len - bytes, QLatin1Char(' '));
}

// Pads to width bytes, or cuts a longer text to it. The fill is repeated once for each missing
// byte, so it must encode to one byte for the width to come out right.
QString PosPrint::padRight(const QString &text, int width, const QString &fill)
{
    const int length = getLength(text);
    if (length > width)
        return subStringByByte(text, 0, width);
    return text + fill.repeated(width - length);
}

// As padRight() with the fill in front; a text that is too long still loses its end, not its
// start.
QString PosPrint::padLeft(const QString &text, int width, const QString &fill)
{
    const int length = getLength(text);
    if (length > width)
        return subStringByByte(text, 0, width);
    return fill.repeated(width - length) + text;
}

// An odd remainder puts the extra fill on the right: 5 bytes centred in 10 get 2 before and 3
// after.
QString PosPrint::padBoth(const QString &text, int width, const QString &fill)
{
    const int length = getLength(text);
    if (length > width)
        return subStringByByte(text, 0, width);
    const int d = width - length;
    return fill.repeated(d / 2) + text + fill.repeated(d - d / 2);
}

// Cuts text into slices of at most width bytes that give the text again when joined; empty text
// gives no slice. With a width of 5, "项目名称" becomes "项目" and "名称", since a third character would
// need 6 bytes. Each pass takes at least one character, so the loop ends for a very small width
// too.
QStringList PosPrint::sliceByBytes(const QString &text, int width)
{
    QStringList slices;
    int begin = 0;
    while (begin < text.size()) {
        int bytes = 0;
        int end = begin;
        while (end < text.size()) {
            const int units = charUnits(text, end);
            const int w = getLength(text.mid(end, units));
            if (bytes + w > width)
                break;
            bytes += w;
            end += units;
        }
        if (end == begin) // a character wider than the slice: it goes alone
            end += charUnits(text, begin);
        slices << text.mid(begin, end - begin);
        begin = end;
    }
    return slices;
}

// Sets columns at fixed byte offsets and returns one or more lines. A text wider than its column
// is cut, but a figure keeps all its digits: when right-aligned it grows to the left, and if it
// would then run into what stands before it, it moves to a new line at the same offset.
QStringList PosPrint::layColumns(const QVector<Column> &columns)
{
    QStringList lines;
    QString current;   // the line so far, without trailing blanks
    bool endsInFigure = false;
    int columnStart = 0;
    for (const Column &c : columns) {
        const QString text = !c.figure && getLength(c.text) > c.width ? subStringByByte(c.text, 0, c.width)
                                                                      : c.text;
        const int length = getLength(text);
        // A right-aligned figure of 6 bytes in a 4-byte column at offset 28 starts at 28 + 4 - 6 =
        // 26. qMax() holds a figure wider than all the space before it at the line's start.
        const int start = qMax(0, c.right ? columnStart + c.width - length : columnStart);
        columnStart += c.width;
        // A blank column prints nothing, but its width has already been added, so the columns
        // after it keep their places.
        if (text.trimmed().isEmpty())
            continue;
        const int end = getLength(current);
        // Next to a figure at least one blank is required, or two numbers would read as one: an
        // amount starting at 32 after a quantity that ends at 32 goes to a new line. Two text
        // columns may touch.
        const bool gap = end > 0 && (c.figure || endsInFigure);
        if (start < end + (gap ? 1 : 0)) {
            lines << current;
            current.clear();
        }
        current += QString(start - getLength(current), QLatin1Char(' ')) + text;
        // Trailing blanks are dropped so that the next column is compared with the visible end of
        // the line, leaving a wide figure that space to grow into.
        while (current.endsWith(QLatin1Char(' ')))
            current.chop(1);
        endsInFigure = c.figure;
    }
    lines << current;
    return lines;
}

// Splits text into lines of at most kLineWidth bytes, preferring to break after a blank. The blank
// stays at the end of its line, so head remains an exact prefix of rest and mid() skips just what
// was taken. Empty text gives one empty line.
QStringList PosPrint::wrapLine(const QString &text)
{
    QStringList lines;
    QString rest = text;
    while (getLength(rest) > kLineWidth) {
        QString head = sliceByBytes(rest, kLineWidth).first();
        const int blank = head.lastIndexOf(QLatin1Char(' '));
        // A blank in the first half of the line is passed over, since breaking there would leave
        // the line mostly empty; the text is then cut between characters.
        if (blank > 0 && getLength(head.left(blank)) >= kLineWidth / 2
            && !head.left(blank).trimmed().isEmpty())
            head = head.left(blank + 1);
        lines << head;
        rest = rest.mid(head.size());
    }
    lines << rest;
    return lines;
}

// ---- output

void PosPrint::line(const QString &text, unsigned heightTimes)
{
    // Wrapping comes first because posTextOut() pads with padRight(), which would cut off anything
    // beyond the line.
    for (const QString &part : wrapLine(text))
        posTextOut(part, 1, heightTimes);
}

void PosPrint::columns(const QVector<Column> &columns, unsigned heightTimes)
{
    for (const QString &text : layColumns(columns))
        line(text, heightTimes);
}

void PosPrint::posTextOut(const QString &text, unsigned widthTimes, unsigned heightTimes)
{
    // printable() runs before the padding: a control character above ASCII takes more bytes than
    // the space that replaces it, so padding first would leave the line short. The margin is added
    // afterwards and comes on top of kLineWidth.
    QString out = padRight(printable(text), kLineWidth);
    if (m_hasMargin)
        out.prepend(QStringLiteral("   "));
    posDll().POS_S_TextOut(toPrinterBytes(out).constData(), 0, int(widthTimes), int(heightTimes), 0, 0);
    posDll().POS_FeedLine();
}

void PosPrint::feedLine()
{
    posDll().POS_FeedLine();
}

void PosPrint::cutPaper()
{
    for (int i = 0; i < 7; ++i)
        posDll().POS_FeedLine();
    posDll().POS_CutPaper(0, 10);
}

QString PosPrint::printCurTime() const
{
    // When m_clock is set it replaces the system clock, so the printed time can be controlled.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void PosPrint::startDoc(bool standardMode)
{
    posDll().POS_StartDoc();
    // Only the consumption receipt passes false and goes without POS_SetMode().
    if (standardMode)
        posDll().POS_SetMode(0);
}

void PosPrint::endDoc()
{
    cutPaper();
    posDll().POS_EndDoc();
}

void PosPrint::footer(const QString &staffNo, const QString &time)
{
    // The staff part fills 14 bytes: the label takes 5, so a staff number longer than 9 is cut.
    // With the 9-byte time label and a 19-byte time the line comes to 42 bytes.
    const QString staff = subStringByByte(padRight(QStringLiteral("工号:") + staffNo, 14), 0, 14);
    line(staff + QStringLiteral("操作时间:") + time);
    line(doubleRule());
}

template <typename T>
bool PosPrint::takeRecord(const QVariant &data, T *out)
{
    // value<T>() gives a default record for a type it cannot convert, which would print as an
    // empty receipt. The layouts call this before startDoc(), so rejected data puts nothing on
    // paper.
    if (!data.canConvert<T>()) {
        m_message->showError(kBadData);
        return false;
    }
    *out = data.value<T>();
    return true;
}

void PosPrint::printTest()
{
    posDll().POS_StartDoc();
    line(QStringLiteral("我的"));
    endDoc();
}

// ---- consumption receipt

void PosPrint::printConsumer(const QVariant &data, int kind, int copyNo)
{
    consumer_print_struct r;
    if (!takeRecord(data, &r))
        return;
    startDoc(false);

    line(padBoth(storeName(), kLineWidth), 2);
    feedLine();

    const QtParamsDto *params = m_config->qtParams();
    QString title = params ? params->terminalName() : QString();
    if (kind == ConsumptionReprint)
        title += QStringLiteral(" - <重印>");
    else if (kind == ConsumptionRefund)
        title += QStringLiteral(" - <退单>");
    else if (kind == QuickEntry)
        title += QStringLiteral(" - <快速录入>");
    title += QStringLiteral("【%1】").arg(copyNo);
    line(padRight(title, kLineWidth), 2);
    line(dashedRule());

    line(padRight(QStringLiteral("日  期:") + r.orderDate, kLineWidth), 2);

    const QString label = r.orderKind == 2 ? QStringLiteral("房间号:") : QStringLiteral("手牌号:");
    QString number;
    // The card number comes before the room number whichever label was chosen; with neither,
    // blanks hold the 17 bytes so the operator stays in place.
    if (!r.cardNo.isEmpty())
        number = padRight(r.cardNo, 17);
    else if (!r.roomNo.isEmpty())
        number = padRight(r.roomNo, 17);
    else
        number = QString(17, QLatin1Char(' '));
    // The 16 blanks make the text longer than 18 bytes even when number and name are empty, so the
    // cut gives exactly 18 and the operator starts at the left of the field. Label, number and
    // operator make 7 + 17 + 18 = 42 bytes.
    const QString operText = QStringLiteral("打印:") + r.operNo + QLatin1Char('-') + r.operName
        + QString(16, QLatin1Char(' '));
    const QString oper = padLeft(subStringByByte(operText, 0, 18), 18);
    line(label + number + oper, 2);

    line(dashedRule());
    // Spaced by hand to fit the columns of the items: 数量 ends at byte 32 and 金额 at byte 42, as the
    // figures do with widths 20 + 8 + 4 and 10 more. Change the two together.
    line(QStringLiteral("项目名称           工号     数量      金额"), 2);
    line(dashedRule());

    double totalQty = 0;
    double totalAmount = 0;
    for (const consumer_item_struct &item : qAsConst(r.items)) {
        QString mark;
        // The mark shares the 20-byte name column, so "[轮]" leaves 16 bytes for the name. The
        // added sign depends on pzMode too: with pzMode empty, isAdd has no effect.
        if (!item.pzMode.isEmpty()) {
            if (item.pzMode == QLatin1String("0"))
                mark = QStringLiteral("[轮]");
            else if (item.pzMode == QLatin1String("1"))
                mark = QStringLiteral("[点]");
            else if (item.pzMode == QLatin1String("2"))
                mark = QStringLiteral("[选]");
            else if (item.pzMode == QLatin1String("3"))
                mark = QStringLiteral("[捡]");
            if (item.isAdd == QLatin1String("1"))
                mark += QStringLiteral("·加");
        }
        columns({text(mark + item.itemName, 20), text(item.staffNo, 8), figure(qty(item.qty), 4),
                 figure(money(item.amount), 10)},
                2);
        if (!item.itemRemark.isEmpty())
            line(QStringLiteral("备注: ") + item.itemRemark, 2);
        if (item.status == 2) {
            line(QStringLiteral("原时间:") + item.origTime);
            if (!item.authNo.isEmpty())
                line(QStringLiteral("授权人:") + item.authNo + QLatin1Char('_') + item.authName);
            line(doubleRule());
        }
        totalQty += item.qty;
        // Two amounts of 1.004 print as 1.00 each and give 2.00, where their raw sum of 2.008
        // would print as 2.01.
        totalAmount += orv::roundMoney(item.amount);   // the total is the sum of the lines printed
    }

    line(dashedRule());
    columns({text(QStringLiteral("  --   合      计       "), 24), figure(qty(totalQty), 8),
             figure(money(totalAmount), 10)},
            2);
    line(dashedRule());

    if (!r.deskNo.isEmpty() || !r.roomNo.isEmpty()) {
        QString bottom;
        if (!r.deskNo.isEmpty())
            bottom += padRight(QStringLiteral("桌号:") + r.deskNo, 21);
        if (!r.roomNo.isEmpty())
            bottom += padRight(QStringLiteral("房号:") + r.roomNo, 21);
        line(bottom, 2);
    }

    if (!r.remark.isEmpty()) {
        line(QStringLiteral("---------------==整单备注==---------------"));
        // These slices are cut at the full width without looking for blanks, and line() passes
        // them on whole because they already fit.
        for (const QString &slice : sliceByBytes(r.remark, kLineWidth))
            line(slice);
        line(dashedRule());
    }

    line(QStringLiteral("客人签名"), 2);
    endDoc();
}

// ---- room and service-clock receipts

void PosPrint::printOpenRoom(const QVariant &data)
{
    open_room_print_struct r;
    if (!takeRecord(data, &r))
        return;
    startDoc(true);
    line(padBoth(storeName(), kLineWidth), 2);
    feedLine();
    line(QStringLiteral("[开房单]"), 2);
    line(dashedRule());
    line(QStringLiteral("房 间 号:") + r.roomNo, 2);
    line(QStringLiteral("方案类型:") + r.planName, 2);
    line(QStringLiteral("主结手牌:") + r.mainCardNo, 2);
    line(QStringLiteral("开房时间:") + r.openTime, 2);
    if (r.presetHours > 0)   // hours not known are left out, never printed as 0
        line(QStringLiteral("预开时长:") + qty(r.presetHours) + QStringLiteral("小时"), 2);
    if (r.feeMode == 2)
        line(QStringLiteral("预计房费:") + money(r.estimatedFee), 2);
    feedLine();
    line(QStringLiteral("宾客签名:"), 2);
    for (int i = 0; i < 4; ++i)
        feedLine();
    line(dashedRule());
    // The opening time stands as the operation time here; the other receipts with a footer print
    // the current time.
    footer(r.operNo, r.openTime);
    endDoc();
}

void PosPrint::printLeaveRoom(const QVariant &data)
{
    leave_room_print_struct r;
    if (!takeRecord(data, &r))
        return;
    const bool restRoom = r.roomStatus == QLatin1String("12");
    startDoc(true);
    line(padBoth(storeName(), kLineWidth), 2);
    feedLine();
    line(QStringLiteral("[退房单]"), 2);
    line(dashedRule());
    line(QStringLiteral("房 间 号:") + r.roomNo + r.roomName, 2);
    const QString roomKind = restRoom ? QStringLiteral("休息房") : QStringLiteral("按摩房");
    line(QStringLiteral("开房类型:") + roomKind, 2);
    // The plan is printed only for status "12"; any other status counts as a massage room and
    // leaves this line out.
    if (restRoom)
        line(QStringLiteral("方案类型:") + r.planName, 2);
    line(QStringLiteral("开房时间:") + r.openTime, 2);
    line(QStringLiteral("退房时间:") + r.leaveTime, 2);
    if (r.openHours > 0)   // hours not known are left out, as on the opening receipt
        line(QStringLiteral("开房时长:") + QString::number(r.openHours) + QStringLiteral("小时"), 2);
    line(QStringLiteral("已开时长:") + r.elapsedText, 2);
    line(QStringLiteral("开房手牌:") + r.cardNos, 2);
    line(dashedRule());
    footer(r.operNo, printCurTime());
    endDoc();
}

void PosPrint::printJsEndServer(const QVariant &data, int kind)
{
    end_server_print_struct r;
    if (!takeRecord(data, &r))
        return;
    startDoc(true);
    QString title = QStringLiteral("[%1][技师工作凭证]").arg(r.techNo);
    if (kind == TechVoucherReprint)
        title += QStringLiteral("<重印>");
    line(title, 2);
    line(dashedRule());
    line(padRight(QStringLiteral("手牌: ") + r.cardNo, 21)
         + padLeft(QStringLiteral("房间: ") + r.roomNo, 21));
    line(dashedRule());

    if (!r.items.isEmpty()) {
        double totalQty = 0;
        double totalAmount = 0;
        for (const js_item_struct &item : qAsConst(r.items)) {
            // Both texts go into one arg() call, so a "%2" inside an item name is printed as it is
            // and not replaced by the clock text.
            line(QStringLiteral("项目: %1<%2>").arg(item.itemName, item.clockText), 2);
            line(QStringLiteral("数量: %1, 金额: %2").arg(qty(item.qty), money(item.amount)), 2);
            totalQty += item.qty;
            totalAmount += orv::roundMoney(item.amount);
        }
        QString suffix;
        // The sign chooses the wording and the number is printed without it: -15 gives "<超时15分钟>",
        // and 0 gives no suffix. The negation is done in 64 bits because the smallest int has no
        // positive counterpart.
        if (r.surplusMinutes > 0)
            suffix = QStringLiteral("<提前%1分钟>").arg(r.surplusMinutes);
        else if (r.surplusMinutes < 0)
            suffix = QStringLiteral("<超时%1分钟>").arg(-qint64(r.surplusMinutes));
        // Takes the start of the first item and the end of the last, so the items must be in time
        // order for the span to be right.
        line(QStringLiteral("时间: %1-%2%3")
                 .arg(r.items.first().startTime, r.items.last().endTime, suffix),
             2);
        if (totalQty > 0) {
            line(QStringLiteral("------------------=合计=------------------"));
            line(QStringLiteral("数量: %1, 金额: %2").arg(qty(totalQty), money(totalAmount)), 2);
        }
    }

    line(dashedRule());
    footer(r.operNo, printCurTime());
    endDoc();
}

void PosPrint::printJsServer(const QVariant &data)
{
    js_server_print r;
    if (!takeRecord(data, &r))
        return;
    startDoc(true);
    line(padBoth(QStringLiteral("结钟单"), kLineWidth), 2);
    feedLine();
    line(padRight(QStringLiteral("技师号: ") + r.techNo, 21)
         + padLeft(QStringLiteral("手牌号: ") + r.cardNo, 21));
    line(QStringLiteral("位置号: ") + r.positionNo);
    line(QStringLiteral("起钟时间: ") + r.startTime);
    line(QStringLiteral("应停时间: ") + r.dueTime);
    line(QStringLiteral("实际时间: ") + r.endTime);
    line(QStringLiteral("服务时长: ") + r.durationText);

    if (!r.items.isEmpty()) {
        feedLine();
        line(QStringLiteral("---------------==项目明细==---------------"));
        double totalQty = 0;
        double totalAmount = 0;
        for (const consumer_item_struct &item : qAsConst(r.items)) {
            line(QStringLiteral("项  目: ") + item.itemName);
            // Passed as figures although they hold a label, so that a long one is not cut but
            // pushes its neighbour to the next line; false keeps them left-aligned.
            columns({figure(QStringLiteral("数  量: ") + qty(item.qty), 21, false),
                     text(QStringLiteral("类  别: 轮钟"), 21)});
            columns({figure(QStringLiteral("单  价: ") + money(item.price), 21, false),
                     figure(QStringLiteral("金  额: ") + money(item.amount), 21, false)});
            line(doubleRule());
            totalQty += item.qty;
            totalAmount += orv::roundMoney(item.amount);
        }
        line(QStringLiteral("总数量: ") + qty(totalQty));
        line(QStringLiteral("总金额: ") + money(totalAmount));
        line(dashedRule());
    }

    // The technician's number takes the place of an operator's in this footer.
    footer(r.techNo, printCurTime());
    endDoc();
}

// ---- report receipts

void PosPrint::printConsumerSum(const QVariant &data)
{
    sell_sum_print_struct r;
    if (!takeRecord(data, &r))
        return;
    startDoc(true);
    line(padBoth(QStringLiteral("区域统计报表"), kLineWidth), 2);
    feedLine();
    line(QStringLiteral("开始时间: ") + r.startTime);
    line(QStringLiteral("结束时间: ") + r.endTime);

    for (const sell_sum_area_print_struct &area : qAsConst(r.areas)) {
        line(area.areaName + QStringLiteral(" - <区域>"));
        line(dashedRule());
        for (const sell_sum_order_print_struct &order : area.orders) {
            if (order.framed)
                line(dashedRule());
            const QString name = noBreaks(order.itemName);
            QString nameColumn = name;
            // layColumns() would cut a name over 22 bytes, so it gets a line of its own and the
            // figures follow below with the name column blank. A name of exactly 22 stays beside
            // its figures.
            if (getLength(name) > 22) {
                line(name);
                nameColumn.clear();
            }
            columns({text(nameColumn, 22), figure(qty(order.qty), 10), figure(money(order.amount), 10)});
            if (order.framed)
                line(doubleRule());
        }
        line(dashedRule());
        // The area totals are printed as the record gives them; they are not summed from the
        // orders above.
        columns({text(QStringLiteral("  == 合计 ==          "), 22), figure(qty(area.totalQty), 10),
                 figure(money(area.totalAmount), 10)});
        line(dashedRule());
    }

    footer(r.operNo, printCurTime());
    endDoc();
}

void PosPrint::printStock(const QVariant &data)
{
    stock_print_struct r;
    if (!takeRecord(data, &r))
        return;
    startDoc(true);
    line(padBoth(QStringLiteral("库存余量"), kLineWidth), 2);
    feedLine();

    for (const stock_depart_print_struct &depart : qAsConst(r.departs)) {
        line(depart.departName + QStringLiteral(" - <部门>"), 2);
        line(dashedRule());
        line(padRight(QStringLiteral("项目名称"), 24) + padLeft(QStringLiteral("单位"), 8)
             + padLeft(QStringLiteral("库存"), 10));
        line(dashedRule());
        for (const stock_item_print_struct &item : depart.items) {
            QString name = noBreaks(item.itemName);
            if (name.isEmpty())
                name = QStringLiteral(" ");
            // A name over 24 bytes is printed in full on lines of its own, and clearing it leaves
            // only unit and quantity for the row below.
            if (getLength(name) > 24) {
                for (const QString &slice : sliceByBytes(name, kLineWidth))
                    line(slice);
                name.clear();
            }
            // The widths match the heading above, 24 + 8 + 10. The unit is right-aligned text and
            // is cut at 8 bytes; the quantity is a figure and keeps its digits.
            columns({text(name, 24), text(item.unit, 8, true), figure(qty(item.qty), 10)});
        }
        line(dashedRule());
        line(QStringLiteral("  == 合计 ==             %1 项").arg(depart.itemCount));
        line(dashedRule());
    }

    line(QStringLiteral("总 计: %1 个部门, %2 项").arg(r.departCount).arg(r.itemCount));
    if (!r.remark.isEmpty())
        line(r.remark);
    line(doubleRule());
    footer(r.operNo, printCurTime());
    endDoc();
}
