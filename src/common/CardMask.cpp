#include "common/CardMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>

QString orv::payloadForLog(const QString &payload)
{
    const QLatin1String key("cardNo");
    if (!payload.contains(key))
        return payload;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    if (!doc.isArray())
        return QStringLiteral("<%1 chars>").arg(payload.size());
    QJsonArray items = doc.array();
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i).isObject())
            continue;
        QJsonObject item = items.at(i).toObject();
        if (!item.contains(key))
            continue;
        item.insert(key, maskCardNo(item.value(key).toString()));
        items.replace(i, item);
    }
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

namespace {

QReadWriteLock g_knownLock;
QSet<QString> g_known;   // ASCII spelling
constexpr int kMaxKnown = 4096;

bool isFullWidthAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

bool isTokenChar(QChar c)
{
    const ushort u = c.unicode();
    return (u < 128 && (c.isLetterOrNumber() || u == '_')) || isFullWidthAlnum(c);
}

// A full-width digit or letter as its ASCII twin.
QChar ascii(QChar c)
{
    return isFullWidthAlnum(c) ? QChar(c.unicode() - 0xFEE0) : c;
}

QString asciiSpelling(const QStringRef &token)
{
    QString out(token.size(), Qt::Uninitialized);
    for (int i = 0; i < token.size(); ++i)
        out[i] = ascii(token.at(i));
    return out;
}

bool isUidShaped(const QString &token)
{
    if (token.size() != 8)
        return false;
    bool letter = false;
    for (const QChar c : token) {
        const ushort u = c.toUpper().unicode();
        if (u >= 'A' && u <= 'F')
            letter = true;
        else if (u < '0' || u > '9')
            return false;
    }
    return letter;
}

// Every card and staff number holds a digit; a word beside a marker ("[SerialPort] 卡号") is no number.
bool hasDigit(const QStringRef &token)
{
    for (const QChar c : token) {
        if (ascii(c).isDigit())
            return true;
    }
    return false;
}

void appendMaskedList(QString &out, const QStringRef &numbers)
{
    int from = 0;
    for (;;) {
        int sep = -1;
        for (int i = from; i < numbers.size() && sep < 0; ++i) {
            const QChar c = numbers.at(i);
            if (c == QLatin1Char(',') || c == QChar(0xFF0C) || c == QChar(0x3001))
                sep = i;
        }
        const QStringRef item = numbers.mid(from, sep < 0 ? -1 : sep - from);
        if (hasDigit(item))
            orv::appendMaskedCardNo(out, item);
        else
            out.append(item);
        if (sep < 0)
            return;
        out.append(numbers.at(sep));
        from = sep + 1;
    }
}

// A number named by a word: the marker, then the number ("手牌[0041]", "卡号：3A100029", "手牌为0041"),
// or a number right before a marker ("[0012]手牌", "3A100029手牌"); a list joined by ",", "，", "、".
QString maskNamed(const QString &text)
{
    static const QString number =
        QStringLiteral("[0-9A-Za-z\\x{FF10}-\\x{FF19}\\x{FF21}-\\x{FF3A}\\x{FF41}-\\x{FF5A}]+");
    static const QString list = QStringLiteral("(%1(?:\\s*[,，、]\\s*%1)*)").arg(number);
    static const QRegularExpression named(
        QStringLiteral(
            "(?:手牌号码|手牌号|手牌|牌号|卡号|房卡|手环|技师号|工号|员工|技师)\\s*(?:[:：]|为|是)?\\s*"
            "[\\[【(（「『“]?\\s*%1"
            "|(?<![0-9A-Za-z*\\x{FF10}-\\x{FF19}])[\\[【(（「『“]?%1[\\]】)）」』”]?\\s*"
            "(?=手牌|卡号|工号|技师|房卡|手环)")
            .arg(list));
    QRegularExpressionMatchIterator it = named.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    int done = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int group = m.capturedStart(1) >= 0 ? 1 : 2;
        out.append(text.midRef(done, m.capturedStart(group) - done));
        appendMaskedList(out, m.capturedRef(group));
        done = m.capturedEnd(group);
    }
    out.append(text.midRef(done));
    return out;
}

bool isDigit(const QString &text, int i)
{
    return i >= 0 && i < text.size() && ascii(text.at(i)).isDigit();
}

// A token masked for its shape or because it is known; a token joined to a decimal point (an
// amount) or a hyphen is kept.
bool maskedToken(const QString &text, int from, int to, const QString &spelling)
{
    const QChar before = from > 0 ? text.at(from - 1) : QChar();
    const QChar after = to < text.size() ? text.at(to) : QChar();
    if (before == QLatin1Char('-') || after == QLatin1Char('-') || before == QLatin1Char('*'))
        return false;   // a date, a UUID; a number masked already
    if ((before == QLatin1Char('.') && isDigit(text, from - 2))
        || (after == QLatin1Char('.') && isDigit(text, to + 1)))
        return false;
    if (isUidShaped(spelling))
        return true;
    QReadLocker lock(&g_knownLock);
    return g_known.contains(spelling);
}

QString maskTokens(const QString &text)
{
    QString out;
    int done = 0;
    const int n = text.size();
    for (int i = 0; i < n;) {
        if (!isTokenChar(text.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && isTokenChar(text.at(end)))
            ++end;
        if (end - i >= 3 && end - i <= 32) {
            const QStringRef token = text.midRef(i, end - i);
            if (maskedToken(text, i, end, asciiSpelling(token))) {
                if (out.isEmpty())
                    out.reserve(n);
                out.append(text.midRef(done, i - done));
                orv::appendMaskedCardNo(out, token);
                done = end;
            }
        }
        i = end;
    }
    if (done == 0)
        return text;
    out.append(text.midRef(done));
    return out;
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    return maskTokens(maskNamed(text));
}

void orv::noteCardNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    if (trimmed.size() < 3 || trimmed.size() > 32)
        return;
    for (const QChar c : trimmed) {
        if (!isTokenChar(c))
            return;
    }
    const QString spelling = asciiSpelling(QStringRef(&trimmed));
    {
        QReadLocker lock(&g_knownLock);
        if (g_known.contains(spelling))
            return;
    }
    QWriteLocker lock(&g_knownLock);
    if (g_known.size() >= kMaxKnown)
        g_known.clear();   // a long day's cards: the newest count
    g_known.insert(spelling);
}

void orv::forgetCardNumbers()
{
    QWriteLocker lock(&g_knownLock);
    g_known.clear();
}

QString orv::messageForLog(const QString &message)
{
    const QString masked = maskCardsInText(message.left(kMaxLoggedChars + 64));
    if (message.size() <= kMaxLoggedChars)
        return masked;
    return masked.left(kMaxLoggedChars)
        + QStringLiteral("...(message of %1 characters, the first %2 logged)")
              .arg(message.size())
              .arg(kMaxLoggedChars);
}
