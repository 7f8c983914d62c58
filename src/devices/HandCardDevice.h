#pragma once

#include <QString>
#include <QThread>

// A hand-card (wristband key) reader driven through its maker's library. Each model polls the
// library on its own thread, so sendData() is emitted on that thread; receivers on the GUI
// thread get the numbers queued, in reading order.
class HandCardDevice : public QThread
{
    Q_OBJECT

public:
    explicit HandCardDevice(QObject *parent = nullptr);
    ~HandCardDevice() override;

    // The model for the server's lock type ("2".."8", "D"/"E", "H"/"K"), new and without parent
    // (the caller owns it); null for any other text.
    static HandCardDevice *initDevice(QString lockType);

signals:
    void sendData(QString s);

public slots:
    void run() override;
    virtual void startDevice(int);
    virtual void stopDevice();
    virtual bool getInitStatus();
};
