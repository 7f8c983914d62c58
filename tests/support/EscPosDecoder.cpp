/*
 * Walks through printer bytes once and writes down what would show on paper as lines of text.
 * Decoder::run() looks at the byte at m_pos and either collects text or hands over to esc(), gs()
 * or fs(), each of which moves m_pos past the command. Size commands change m_width and m_height,
 * and a text line keeps the size that held at its first byte. A wrong length for one command would
 * make its parameter bytes appear as text or as further commands.
 */
#include "EscPosDecoder.h"

#include <QTextCodec>

namespace {

// Two digits with a leading zero, so 7 gives 0x07.
QString hexByte(unsigned char b)
{
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

class Decoder
{
public:
    explicit Decoder(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    QStringList run()
    {
        while (m_pos < m_bytes.size()) {
            const unsigned char b = byte(0);
            switch (b) {
            case 0x0A:
                endLine();
                m_pos += 1;
                break;
            case 0x0D:
            case 0x18: // CR, CAN: nothing to show
                m_pos += 1;
                break;
            case 0x1B:
                esc();
                break;
            case 0x1D:
                gs();
                break;
            case 0x1C:
                fs();
                break;
            default:
                // Bytes from 0x80 up are text too. No byte of a multi-byte GB18030 character is
                // below 0x30, so control codes cannot be mistaken for part of one.
                if (b < 0x20 || b == 0x7F) {
                    command(QStringLiteral("<%1>").arg(hexByte(b)), 1);
                } else {
                    // The size is noted at the first byte only; a change later in the same line
                    // shows from the next line on.
                    if (m_text.isEmpty()) {
                        m_lineWidth = m_width;
                        m_lineHeight = m_height;
                    }
                    m_text.append(char(b));
                    m_pos += 1;
                }
            }
        }
        if (!m_text.isEmpty())
            endLine();
        return m_lines;
    }

private:
    unsigned char byte(int offset) const
    {
        const int at = m_pos + offset;
        // Past the end a zero is read, so a command cut short needs no check of its own; m_pos may
        // then pass the end and run() stops.
        return at < m_bytes.size() ? static_cast<unsigned char>(m_bytes.at(at)) : 0;
    }

    void endLine()
    {
        if (m_text.isEmpty()) {
            m_lines << QString();
            return;
        }
        static QTextCodec *const codec = QTextCodec::codecForName("GB18030");
        m_lines << QStringLiteral("%1x%2|%3|").arg(m_lineWidth).arg(m_lineHeight).arg(codec->toUnicode(m_text));
        m_text.clear();
    }

    // A command that shows as a line of its own ends any text before it.
    void command(const QString &shown, int length)
    {
        if (!m_text.isEmpty())
            endLine();
        m_lines << shown;
        m_pos += length;
    }

    void esc()
    {
        const unsigned char c = byte(1);
        switch (c) {
        case '@':
            m_width = m_height = 1;
            command(QStringLiteral("<reset>"), 2);
            break;
        case 'S':
            command(QStringLiteral("<standard mode>"), 2);
            break;
        case 'L':
            command(QStringLiteral("<page mode>"), 2);
            break;
        case 0x0C:
            command(QStringLiteral("<page print>"), 2);
            break;
        case '!': {
            const unsigned char n = byte(2);
            m_width = (n & 0x20) ? 2 : 1;
            m_height = (n & 0x10) ? 2 : 1;
            m_pos += 3;
            break;
        }
        case 'd': { // print and feed n lines
            const int n = byte(2);
            m_pos += 3;
            // Waiting text counts as the first of the n lines: with n = 3 it gives the text line
            // and two empty ones.
            for (int i = 0; i < n; ++i)
                endLine();
            break;
        }
        case '$':
            m_pos += 4;
            break;
        case '2':
            m_pos += 2;
            break;
        case '3': case ' ': case 'R': case 't': case 'E': case '-': case 'M': case 'a': case 'J':
        case 'T': case 'G':
            m_pos += 3;
            break;
        case 'p':
            command(QStringLiteral("<drawer>"), 5);
            break;
        case 'W':
            m_pos += 10;
            break;
        default:
            command(QStringLiteral("<ESC %1>").arg(hexByte(c)), 2);
        }
    }

    void gs()
    {
        const unsigned char c = byte(1);
        switch (c) {
        case '!': {
            const unsigned char n = byte(2);
            // The high half of n is the width less one and the low half the height less one: 0x12
            // gives 2x3.
            m_width = (n >> 4) + 1;
            m_height = (n & 0x0F) + 1;
            m_pos += 3;
            break;
        }
        case 'V': {
            const unsigned char m = byte(2);
            // With m 65 or 66 a feed byte follows, which makes the command four bytes long instead
            // of three.
            command(QStringLiteral("<cut>"), (m == 65 || m == 66) ? 4 : 3);
            break;
        }
        case 'P': case 'W': case '$':
            m_pos += 4;
            break;
        case 'B':
            m_pos += 3;
            break;
        default:
            command(QStringLiteral("<GS %1>").arg(hexByte(c)), 2);
        }
    }

    void fs()
    {
        const unsigned char c = byte(1);
        if (c == '&' || c == '.')
            m_pos += 2; // Chinese character mode on / off
        else
            command(QStringLiteral("<FS %1>").arg(hexByte(c)), 2);
    }

    // A reference, not a copy: the bytes must outlive the decoder, as they do in decodeEscPos().
    const QByteArray &m_bytes;
    int m_pos = 0;
    int m_width = 1;
    int m_height = 1;
    int m_lineWidth = 1;
    int m_lineHeight = 1;
    QByteArray m_text;
    QStringList m_lines;
};

} // namespace

QStringList orvtest::decodeEscPos(const QByteArray &bytes)
{
    return Decoder(bytes).run();
}

QString orvtest::decodeEscPosText(const QByteArray &bytes)
{
    QString out;
    for (const QString &line : decodeEscPos(bytes))
        out += line + QLatin1Char('\n');
    return out;
}
