#include "common/CardMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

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

void appendMaskedList(QString &out, const QStringRef &numbers)
{
    int from = 0;
    for (;;) {
        const int comma = numbers.indexOf(QLatin1Char(','), from);
        orv::appendMaskedCardNo(out, numbers.mid(from, comma < 0 ? -1 : comma - from));
        if (comma < 0)
            return;
        out.append(QLatin1Char(','));
        from = comma + 1;
    }
}

}   // namespace

QString orv::maskCardsInText(const QString &text)
{
    // A marker word, then the number ("手牌[0041]", "卡号：3A100029", "工号【801】"), or a
    // bracketed number before a marker ("[0012]手牌"); a number may be a comma-joined list.
    static const QRegularExpression named(QStringLiteral(
        R"((?:手牌号|手牌|卡号|工号|技师)\s*[:：]?\s*[\[【(（]?\s*([0-9A-Za-z]+(?:,[0-9A-Za-z]+)*))"
        R"(|[\[【(（]([0-9A-Za-z]+(?:,[0-9A-Za-z]+)*)(?=[\]】)）]\s*(?:手牌|卡号|工号|技师)))"));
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
