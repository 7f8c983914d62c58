#pragma once

#include "devices/StaffDevice.h"

#include <QByteArray>
#include <QString>

class MyMessage;
class QSerialPort;

// The serial staff-card reader: each swipe arrives as a short line (normally eight hexadecimal
// digits and a carriage return) on the port named by the local setting "staff_device_com".
// Everything runs on the GUI thread.
class SerialPort : public StaffDevice
{
    Q_OBJECT

public:
    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // Milliseconds after the last read before an unterminated frame is taken as it is.
    static constexpr int FrameFallbackMs = 80;
    void setFrameFallbackMs(int ms) { m_fallbackMs = ms; }
    // A pending buffer longer than this is thrown away.
    static constexpr int MaxPending = 256;

    // The card number in one frame, "" when it is not one; strict frames must hold exactly 8
    // characters.
    static QString parseCard(const QByteArray &frame, bool strict);

public slots:
    void run() override;
    void startDevice() override;
    void readData();

public:
    // What readData() does with the bytes it received.
    void consume(const QByteArray &bytes);

private:
    void flushUnterminated(quint64 read);

    QString m_portName;
    QByteArray m_buffer;
    QSerialPort *m_port = nullptr;
    MyMessage *m_message = nullptr;
    int m_fallbackMs = FrameFallbackMs;
    quint64 m_reads = 0;   // reads so far; names the newest one
};
