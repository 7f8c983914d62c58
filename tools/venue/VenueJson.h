/*
 * Turns loosely typed JSON into plain Qt values and writes JSON text straight into a byte buffer.
 * The readers do not report errors: a missing or unfit value becomes an empty text, an empty list
 * or the caller's fallback. JsonOut appends members one after another and leaves the enclosing
 * braces to its user.
 */
#pragma once

// Small readers and writers of JSON the venue's module files share.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace venue {

// A number comes back as text, so 12 and "12" read alike. A missing member cannot be told from an
// empty one.
inline QString str(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// Takes whole numbers, also as text: "12" gives 12, while "12a" and 2.5 give the fallback.
inline int num(const QJsonObject &o, const char *key, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toInt(fallback);
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

inline QStringList strings(const QJsonValue &v)
{
    QStringList out;
    // An item that is neither text nor number becomes an empty string, so positions still match
    // the array. A value that is no array gives an empty list.
    for (const QJsonValue &e : v.toArray())
        out << (e.isString()       ? e.toString()
                    : e.isDouble() ? QString::number(e.toDouble(), 'g', 15)
                                   : QString());
    return out;
}

// Turns [["1","A"]] into [{"code":"1","name":"A"}]. A missing or non-text entry gives an empty
// string.
inline QJsonArray codeNameArray(const QJsonArray &pairs, const char *codeKey = "code",
                                const char *nameKey = "name")
{
    QJsonArray out;
    for (const QJsonValue &p : pairs) {
        const QJsonArray a = p.toArray();
        out.append(QJsonObject{{QLatin1String(codeKey), a.at(0).toString()},
                               {QLatin1String(nameKey), a.at(1).toString()}});
    }
    return out;
}

// "0001-0060", "A001-A010" or "0007" -> the card numbers, keeping the letters and the width of
// the first.
inline QStringList expandRange(const QString &spec)
{
    QStringList out;
    const int dash = spec.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {spec};
    const QString a = spec.left(dash);
    // Ends as the index of the first digit, which is also the length of the letter prefix.
    int digits = 0;
    while (digits < a.size() && !a.at(digits).isDigit())
        ++digits;
    const QString letters = a.left(digits);
    const int from = a.mid(digits).toInt();
    // Skips a prefix of the same length after the dash: in "A001-A010" digits is 1, so "010" is
    // read as 10. If the end is below the start, the list stays empty.
    const int to = spec.mid(dash + 1 + digits).toInt();
    for (int n = from; n <= to; ++n)
        out << letters + QStringLiteral("%1").arg(n, a.size() - digits, 10, QLatin1Char('0'));
    return out;
}

// A small JSON text writer for the long lists (a board of hundreds of rooms): building them as
// QJsonObject trees costs more than the rest of the call.
class JsonOut
{
public:
    // Keeps a reference, so the buffer must outlive the writer.
    explicit JsonOut(QByteArray &out)
        : m_out(out)
    {
    }
    // Puts a comma before every member but the first. The name is written unescaped, so it must
    // hold no quotes or backslashes.
    void key(const char *k)
    {
        m_out += m_first ? "\"" : ",\"";
        m_first = false;
        m_out += k;
        m_out += "\":";
    }
    void text(const char *k, const QString &v)
    {
        key(k);
        string(m_out, v);
    }
    void number(const char *k, qint64 v)
    {
        key(k);
        m_out += QByteArray::number(v);
    }
    void real(const char *k, double v)
    {
        key(k);
        m_out += QByteArray::number(v, 'g', 15);
    }
    void boolean(const char *k, bool v)
    {
        key(k);
        m_out += v ? "true" : "false";
    }
    // v must already be valid JSON, such as a nested object built in another buffer.
    void raw(const char *k, const QByteArray &v)
    {
        key(k);
        m_out += v;
    }
    static void string(QByteArray &out, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        out += '"';
        for (const char ch : u) {
            // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would compare
            // below 0x20 and be escaped one by one.
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += ch;
            } else if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
        out += '"';
    }

private:
    QByteArray &m_out;
    // Belongs to one object, so a nested object needs a writer of its own.
    bool m_first = true;
};

}   // namespace venue
