#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class ApiRes;

// The staff-call module "/caa04": calls staff to a room. Blocks with input swallowed and
// returns a new result the caller owns; never null.
class Caa04Service : public QObject
{
    Q_OBJECT

public:
    static Caa04Service *getInstance();

    ApiRes *callStaff(const QJsonObject &data);   // {"roomId", "contId", "num" (a number)}

private:
    explicit Caa04Service(QObject *parent = nullptr);

    QString m_prefix;
};
