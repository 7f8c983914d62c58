#pragma once

#include "printing/PrintRecords.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class GlobalConfig;
class MyMessage;

// The terminal's receipt printer. A screen fills a print record, wraps it in a QVariant and
// calls print() with a receipt kind; the receipt is laid out in lines of 42 bytes (GB18030, a
// Chinese character 2 bytes) and driven through the printer library, synchronously on the GUI
// thread.
//
// The printer name, the margin and the two print flags are read from the local settings once,
// when the printer is built; the store name, the terminal name and the copy count are read from
// GlobalConfig at each print, so a configuration that arrives after the first print still counts.
class PosPrint : public QObject
{
    Q_OBJECT

public:
    // Receipt kinds.
    enum Kind {
        Consumption = 4,
        ConsumptionReprint = 5,
        ConsumptionRefund = 7,
        TechVoucher = 13,
        TechVoucherReprint = 14,
        AreaSales = 16,
        Stock = 17,
        QuickEntry = 18,
        OpenRoom = 30,
        LeaveRoom = 38,
        EndService = 50,
        Test = 9999,
    };

    static constexpr int kLineWidth = 42;
    // The most copies of one receipt a print makes (a technician's voucher, the end-of-service
    // and the room-leaving receipt, whose counts are local settings).
    static constexpr int kMaxCopies = 9;

    // Copies to print for a count the local setting `setting` holds: at most kMaxCopies, with one
    // warning line when the setting asks for more (each copy prints on the GUI thread).
    static int cappedCopies(int configured, QLatin1String setting);
    // The same for "stop_server_print_count".
    static int voucherCopies(int configured);

    static PosPrint *getInstance();

    // Use getInstance(); a separate instance is for tests, which pass the installed printers.
    explicit PosPrint(const QStringList &installedPrinters, QObject *parent = nullptr);
    ~PosPrint() override;

    // Prints one receipt kind; `net` non-empty selects the network printer at `addr`, else the
    // installed printer named by the local setting "print".
    void print(int kind, QVariant data, QString addr = QString(), QString net = QString());

    bool openDevice(const QString &addr, const QString &net);
    bool openPrinter(const QString &name);
    bool openNetPort(const QString &addr);

    // Widths in bytes of GB18030.
    static int getLength(const QString &text);
    static QString subStringByByte(const QString &text, int start, int len);
    static QString padRight(const QString &text, int width, const QString &fill = QStringLiteral(" "));
    static QString padLeft(const QString &text, int width, const QString &fill = QStringLiteral(" "));
    static QString padBoth(const QString &text, int width, const QString &fill = QStringLiteral(" "));
    // Consecutive slices of at most `width` bytes, each ending on a whole character.
    static QStringList sliceByBytes(const QString &text, int width);

    // One column of a receipt line: a text, cut to its width as the layouts always cut, or a
    // figure, which is never cut.
    struct Column
    {
        QString text;
        int width = 0;
        bool right = false;   // right-aligned in its column
        bool figure = false;
    };
    static Column text(const QString &text, int width, bool right = false)
    {
        return {text, width, right, false};
    }
    static Column figure(const QString &text, int width, bool right = true)
    {
        return {text, width, right, true};
    }
    // The columns laid side by side, as the padded texts would be: one line while every figure
    // fits. A figure wider than its column reaches into the blank before it, one blank always
    // kept between it and what stands there; where that is not enough, it and the columns after
    // it go on to the next line, at their places, so a figure never runs into its neighbour.
    static QStringList layColumns(const QVector<Column> &columns);
    // A text wider than the paper in lines of it: broken after the last blank that leaves at
    // least half a line, or at the paper's width where there is none, so nothing is lost.
    static QStringList wrapLine(const QString &text);

    void posTextOut(const QString &text, unsigned widthTimes, unsigned heightTimes);
    void cutPaper();
    QString printCurTime() const;
    void printTest();

    void printConsumer(const QVariant &data, int kind, int copyNo);
    void printOpenRoom(const QVariant &data);
    void printLeaveRoom(const QVariant &data);
    void printJsEndServer(const QVariant &data, int kind);
    void printJsServer(const QVariant &data);
    void printConsumerSum(const QVariant &data);
    void printStock(const QVariant &data);

    bool isLoaded() const { return m_isLoaded; }
    bool hasMargin() const { return m_hasMargin; }
    QString printerName() const { return m_printerName; }
    bool isSinglePrint() const { return m_isSinglePrint; }
    bool isOpenRoomPrint() const { return m_isOpenRoomPrint; }
    // Store name and consumption-receipt copies as a print would use them now.
    QString storeName() const;
    int copies() const;

    // Tests fix the time the footers print.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    template <typename T>
    bool takeRecord(const QVariant &data, T *out);
    // One printed line, continued on the next where it is wider than the paper.
    void line(const QString &text, unsigned heightTimes = 1);
    void columns(const QVector<Column> &columns, unsigned heightTimes = 1);
    void feedLine();
    void startDoc(bool standardMode);
    void endDoc();
    void footer(const QString &staffNo, const QString &time);

    MyMessage *m_message = nullptr;
    GlobalConfig *m_config = nullptr;
    bool m_isLoaded = false;
    bool m_hasMargin = true;
    QString m_printerName;
    bool m_isSinglePrint = false;
    bool m_isOpenRoomPrint = false;
    std::function<QDateTime()> m_clock;
};

namespace orv {
// Printers the terminal can choose (the settings screen lists them too): the system's installed
// printers; on platforms where the printer library is our own, followed by the entries of
// $ORVANE_PRINTERS (separated by ";"), each a file or device path or "tcp://host[:port]".
QStringList installedPrinterNames();
} // namespace orv
