#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class GetStaffList;

// A second client of the staff module "/bea01" that nothing in the terminal uses: one staff-list
// call (as Bea01Service::getStaffList) and three hooks that do nothing.
class HttpUtils : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QByteArray, HttpUtils *)>;

    static HttpUtils *getInstance();

    GetStaffList *getStaffList1(const QJsonObject &data);   // {"staffNo"}

    // Hooks without effect: they ignore their arguments and send nothing.
    void get(const QString &, const Handler &) {}
    void registerApi(const QString &, const Handler &) {}
    void testApi(const Handler &) {}

private:
    explicit HttpUtils(QObject *parent = nullptr);

    QString m_prefix;
};

// The registration hook of the service layer; init() has nothing to register.
class ServicesRegister : public QObject
{
    Q_OBJECT

public:
    static ServicesRegister *getInstance();
    void init() {}

private:
    explicit ServicesRegister(QObject *parent = nullptr) : QObject(parent) {}
};
