/*
 * Collects the bytes of the serial port into a buffer and cuts card numbers out of it. readData()
 * feeds consume(), which takes every frame ended by a carriage return at once and starts a timer
 * for any rest; flushUnterminated() takes that rest if nothing more comes. Both go through
 * parseCard() and emit sendData.
 */
#include "devices/SerialPort.h"

#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "common/Sqlite.h"
#include "common/CardMask.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>
#include <QtDebug>

namespace {

// Raw bytes carry the card number, so only their count and the last two bytes are logged.
QString maskedHex(const QByteArray &bytes)
{
    const QByteArray tail = bytes.right(2);
    return QStringLiteral("(%1 bytes) ...%2")
        .arg(bytes.size())
        .arg(QString::fromLatin1(tail.toHex(' ').toUpper()));
}

} // namespace

SerialPort::SerialPort(QObject *parent)
    : StaffDevice(parent)
    , m_port(new QSerialPort)
    , m_message(MyMessage::getInstance())
{
    m_port->setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::readData);
}

SerialPort::~SerialPort()
{
    if (m_port->isOpen())
        m_port->close();
    // The port was created without a parent, so it has to be released here.
    m_port->deleteLater();
}

// Nothing to run: the readyRead signal delivers the data.
void SerialPort::run()
{
}

void SerialPort::startDevice()
{
    Sqlite store;
    if (!store.open())
        return;
    m_portName = store.query(orv::keys::kStaffDeviceCom);
    store.close();
    if (m_portName.isEmpty())
        return;
    m_port->setPortName(m_portName);
    if (m_port->open(QIODevice::ReadOnly))
        qDebug() << "串口打开成功";
    else
        m_message->showError(QStringLiteral("串口打开失败"));
}

void SerialPort::readData()
{
    consume(m_port->readAll());
}

void SerialPort::consume(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    qDebug().noquote() << "[SerialPort] recv:" << maskedHex(m_buffer);
    // 256 pending bytes are kept, 257 are dropped, which bounds the buffer when no carriage return
    // ever comes.
    if (m_buffer.size() > MaxPending)
        m_buffer.clear();

    int cr;
    // One read may hold several frames, or the end of one and the start of the next, so it loops
    // until no carriage return is left.
    while ((cr = m_buffer.indexOf('\r')) >= 0) {
        const QByteArray frame = m_buffer.left(cr);
        m_buffer.remove(0, cr + 1);
        const QString card = parseCard(frame, false);
        if (!card.isEmpty()) {
            qDebug().noquote() << "[SerialPort] 卡号:" << orv::maskCardNo(card);
            emit sendData(card);
        }
    }
    if (!m_buffer.isEmpty()) {
        // Each read that leaves a rest gets a new number, which makes the timers of earlier reads
        // void.
        const quint64 read = ++m_reads;
        QTimer::singleShot(m_fallbackMs, this, [this, read] { flushUnterminated(read); });
    }
}

void SerialPort::flushUnterminated(quint64 read)
{
    // Only the timer of the newest read acts: an earlier read may have left the same number of
    // bytes, which belong to a card still arriving.
    if (read != m_reads || m_buffer.contains('\r'))
        return;
    const QString card = parseCard(m_buffer, true);
    m_buffer.clear();
    if (card.isEmpty())
        return;
    qDebug().noquote() << "[SerialPort] 卡号(无帧尾):" << orv::maskCardNo(card);
    emit sendData(card);
}

// Keeps the text before the first zero byte and drops spaces and control characters. Unless
// strict, it is then brought to eight characters: "1A2B" becomes "00001A2B" and "0012345678"
// becomes "12345678".
QString SerialPort::parseCard(const QByteArray &frame, bool strict)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    const int zero = frame.indexOf('\0');
    const QString decoded = QString::fromUtf8(zero < 0 ? frame : frame.left(zero));
    QString text;
    text.reserve(decoded.size());
    for (const QChar c : decoded) {
        if (c.unicode() > 32)
            text.append(c);
    }
    if (text.isEmpty())
        return QString();
    // Without a carriage return a short text may be a fragment, and padding would turn it into a
    // wrong but valid-looking number.
    if (strict && text.size() != 8)
        return QString();
    const QString card = (QStringLiteral("00000000") + text).right(8);
    if (!pattern.match(card).hasMatch()) {
        qWarning().noquote() << "[SerialPort] 卡号格式非法, 已丢弃:" << orv::maskCardNo(card);
        return QString();
    }
    return card;
}
