#pragma once

#include <QString>
#include <QThread>

// A staff-card reader. Each swipe arrives as one card number through sendData(), always on the
// GUI thread: neither reader ever starts the thread of its QThread base.
class StaffDevice : public QThread
{
    Q_OBJECT

public:
    explicit StaffDevice(QObject *parent = nullptr);
    ~StaffDevice() override;

    // The reader chosen by the local setting "staff_device_type": "1" the keyboard-wedge reader,
    // anything else the serial reader. New, without parent; the caller owns it.
    static StaffDevice *initDevice();

signals:
    void sendData(QString s);

public slots:
    void run() override;
    virtual void startDevice();
};
