/*
 * Puts markup into the display strings of a seed and answers the requests that follow when a view
 * renders it as an image. The marker contains the server's port, so the server is constructed
 * before a seed is marked and has to outlive the use of that seed. The seed is walked recursively,
 * and the key a string sits under decides whether it is changed.
 */
#include "MarkedVenue.h"

#include <QJsonArray>
#include <QTcpSocket>

namespace orvtest {

ImageServer::ImageServer()
{
    // Port 0 lets the system pick a free port; marker() reads it back.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++m_fetches;
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes after the pending reply has been written out.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString ImageServer::marker() const
{
    return QStringLiteral("<b>M</b><img src='http://127.0.0.1:%1/x.png'>").arg(serverPort());
}

namespace {

bool isTextKey(const QString &key)
{
    static const QStringList keys{"name", "itemName", "kindName", "terminalName", "remark", "ext"};
    return keys.contains(key);
}

// Lists of [code, name] pairs, and the technicians' name list.
bool isPairList(const QString &key)
{
    static const QStringList keys{"departments", "occupyReasons", "itemTypes", "assessOptions", "callKinds",
                                  "modules", "sels"};
    return keys.contains(key);
}

// `key` is the name `value` sits under and matters for arrays: under "names", ["Li"] becomes ["Li"
// + marker]. Strings under other keys pass unchanged, so codes still match.
QJsonValue marked(const QJsonValue &value, const QString &key, const QString &marker)
{
    if (value.isObject()) {
        QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.value().isString() && isTextKey(it.key()))
                it.value() = it.value().toString() + marker;
            else
                it.value() = marked(it.value(), it.key(), marker);
        }
        return o;
    }
    if (value.isArray()) {
        QJsonArray a = value.toArray();
        for (int i = 0; i < a.size(); ++i) {
            const QJsonValue element = a.at(i);
            if (key == QLatin1String("names") && element.isString()) {
                a[i] = element.toString() + marker;
            } else if (isPairList(key) && element.isArray() && element.toArray().size() >= 2) {
                QJsonArray pair = element.toArray();
                // ["01", "Hall"] keeps its code "01".
                pair[1] = pair.at(1).toString() + marker;
                a[i] = pair;
            } else {
                // The key is dropped here, so an array directly inside another is not taken for a
                // pair list.
                a[i] = marked(element, QString(), marker);
            }
        }
        return a;
    }
    return value;
}

}   // namespace

QJsonObject markedSeed(const QJsonObject &seed, const QString &marker)
{
    return marked(seed, QString(), marker).toObject();
}

}   // namespace orvtest
