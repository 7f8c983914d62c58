#include "common/CardMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
