// Push matching: a topic's test, and the names a push's payload carries.

#include "app/pending/PendingPushes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace orv {

TopicTest topicIs(const QString &topic)
{
    return [topic](const QString &t) { return t == topic; };
}

TopicTest topicStartsWith(const QString &prefix)
{
    return [prefix](const QString &t) { return t.startsWith(prefix); };
}

namespace {

// The names a JSON payload carries under the keys that name a room, a card or a technician.
void namesIn(const QJsonValue &value, QStringList &names)
{
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            namesIn(v, names);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key().toLower();
        if (key == QLatin1String("roomno") || key == QLatin1String("cardno") || key == QLatin1String("staffno")) {
            const QString name = it.value().toVariant().toString();
            if (!name.isEmpty())
                names << name;
        } else if (it.value().isObject() || it.value().isArray()) {
            namesIn(it.value(), names);
        }
    }
}

// What a push's payload names: a JSON payload's names, or the numbers of a plain list ("301,302");
// words are no names.
QStringList pushNames(const QString &payload)
{
    const QString text = payload.trimmed();
    QStringList names;
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        namesIn(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), names);
        return names;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]*[0-9][A-Za-z0-9]*$"));
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        if (name.match(part).hasMatch())
            names << part;
    }
    return names;
}

}   // namespace

PushSays pushSays(const QString &topic, const QString &payload, const QStringList &names)
{
    if (names.contains(topic))
        return PushSays::Target;
    const QStringList named = pushNames(payload);
    if (named.isEmpty())
        return PushSays::Nothing;
    for (const QString &n : named) {
        if (names.contains(n, Qt::CaseInsensitive))
            return PushSays::Target;
    }
    return PushSays::Others;
}

}   // namespace orv
