#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "serializer/OrvProperty.h"

#include <QImage>
#include <QTimer>

class QRCodeGenerator;

// The WeChat binding code of a swiped hand card, shown for a 15-second countdown.
class Module8Vm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, qrcodeUrl, setQrcodeUrl)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY_INIT(int, countdownSeconds, setCountdownSeconds, 15)
    ORV_PROPERTY(bool, isCountingDown, setIsCountingDown)
    Q_PROPERTY(QString qrcodeBase64 READ qrcodeBase64 NOTIFY qrcodeBase64Changed FINAL)

public:
    Q_INVOKABLE explicit Module8Vm(QObject *parent = nullptr);
    ~Module8Vm() override;

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    // Ignored while another lookup waits for the server.
    Q_INVOKABLE void getBindQrcode(const QString &cardUid);
    Q_INVOKABLE void stopCountdown();
    Q_INVOKABLE QString getQRCodeImagePath() const { return m_qrcodeBase64; }

    QString qrcodeBase64() const { return m_qrcodeBase64; }
    void generateQRCodeImage();

    // The length of one countdown second for the view models made from now on; tests shorten it.
    static void setTickInterval(int msec);

public slots:
    // One second of the countdown.
    void onTick();

signals:
    void qrcodeBase64Changed();

private:
    QString m_qrcodeBase64;
    QImage m_image;
    QTimer m_timer;
    QRCodeGenerator *m_generator;
    bool m_lookingUp = false;   // a lookup waits for the server: swipes meanwhile are ignored
    orv::CardListening m_cards;
};
