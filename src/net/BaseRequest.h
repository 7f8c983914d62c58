#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// HTTP method of a server call.
enum NetMethod {
    Get = 0,
    Post = 1,
};

// One server request. The caller fills it and passes it by value, so the request template
// works on its own copy.
struct BaseRequest
{
    NetMethod method = Get;
    QString path;                      // module prefix + call name, e.g. "/baa00/login"
    QMap<QString, QString> params;     // extra URL members, in ascending key order
    QMap<QString, QString> headers;    // extra HTTP headers, handed to the worker unchanged
    QJsonObject data;                  // the call's own members
};
