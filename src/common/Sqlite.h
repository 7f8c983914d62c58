#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class MyMessage;

// The terminal's local settings: text pairs in table sys_config of "orvane_pad.db" (working
// directory), on Qt's default SQL connection. Build one, open(), use, close(), destroy.
// Failures are shown as error toasts; nothing is thrown. GUI thread only.
class Sqlite : public QObject
{
    Q_OBJECT

public:
    explicit Sqlite(QObject *parent = nullptr);
    ~Sqlite() override;

    bool init();
    bool open();
    void close();
    bool createTable();
    QString query(QString code);
    void addData(QString code, QString value);
    void deleteData(QString code);

private:
    bool runDelete(const QString &code);

    QSqlDatabase database;
    MyMessage *myMessage = nullptr;
};
