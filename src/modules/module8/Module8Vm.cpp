/*
 * Turns a swiped card into a QR code that stays on screen for a limited time. Both swipe handlers
 * lead to getBindQrcode(), which wipes the previous code, asks the server, draws the returned text
 * as an image and starts the timer. The timer then drives onTick(), which lowers the count and
 * finally wipes the code. stopCountdown() is the common reset for a new lookup, expiry and
 * destruction, so state that belongs to the code on show has to be cleared there.
 */
#include "modules/module8/Module8Vm.h"

#include "common/MyMessage.h"
#include "common/QRCodeGenerator.h"
#include "dto/queues/WxBindRecords.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

#include <QBuffer>
#include <QDebug>
#include <QPointer>

namespace {

constexpr int kShowSeconds = 15;
int tickMs = 1000;

}   // namespace

Module8Vm::Module8Vm(QObject *parent)
    : BaseObject(parent)
    , m_generator(new QRCodeGenerator(this))
    , m_cards(this, GlobalConfig::getInstance()->isHandCardDevice == 1 ? orv::CardListening::Hand
                                                                       : orv::CardListening::Staff)
{
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &Module8Vm::onTick);
}

Module8Vm::~Module8Vm()
{
    stopCountdown();
    m_cards.stop();
}

void Module8Vm::setTickInterval(int msec)
{
    tickMs = msec;
}

void Module8Vm::readingExec(QString number)
{
    getBindQrcode(number);
}

void Module8Vm::readingHandExec(QString number)
{
    getBindQrcode(number);
}

void Module8Vm::getBindQrcode(const QString &cardUid)
{
    // The reader hands swipes over queued, so one can arrive inside the lookup's wait: it is
    // ignored, and the code on show always belongs to the card whose lookup answered.
    if (m_lookingUp)
        return;
    MyMessage *message = MyMessage::getInstance();
    if (cardUid.isEmpty()) {
        message->showError(QStringLiteral("卡号不能为空"));
        return;
    }
    // The old code goes before the request is made, so a lookup that fails leaves the screen empty
    // instead of showing the previous card's code.
    stopCountdown();
    const QPointer<Module8Vm> alive(this);
    m_lookingUp = true;
    orv::ResultPtr<GetWxBindQrcode> res(
        Baa01Service::getInstance()->getWxBindQrcode({{QStringLiteral("cardUid"), cardUid}}));
    // The view model can be destroyed while the call waits; from here on no member may be touched
    // unless the guarded pointer still holds.
    if (!alive)
        return;
    // Released before the error returns below; otherwise one failed lookup would make every later
    // swipe be ignored.
    m_lookingUp = false;
    if (!res) {
        message->showError(QStringLiteral("请求失败"));
        return;
    }
    if (res->code() != orv::ResultCode::Ok) {
        message->showError(res->msg());
        return;
    }
    // Set before generateQRCodeImage(), which takes its text from this property and not from an
    // argument.
    setQrcodeUrl(res->qrcode());
    setCardNo(res->cardNo());
    generateQRCodeImage();
    setCountdownSeconds(kShowSeconds);
    setIsCountingDown(true);
    m_timer.start();
}

void Module8Vm::generateQRCodeImage()
{
    if (qrcodeUrl().isEmpty()) {
        qDebug() << "QRCode: URL is empty";
        m_image = QImage();
        m_qrcodeBase64.clear();
        emit qrcodeBase64Changed();
        return;
    }
    // The text binds a guest's card for the visit: only its length reaches the log.
    qDebug() << "QRCode: Generating for URL:" << qrcodeUrl().size() << "characters";
    m_image = m_generator->generateQRCode(qrcodeUrl(), 320, 4);
    if (m_image.isNull()) {
        qDebug() << "QRCode: Generated image is null";
        // No signal is needed on the lookup's path: stopCountdown() has already emptied the base64
        // text and announced it.
        return;
    }
    qDebug() << "QRCode: Image size:" << m_image.size();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    // A data URL lets a QML Image show the picture straight from memory, without a file.
    m_qrcodeBase64 = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    qDebug() << "QRCode: Base64 length:" << m_qrcodeBase64.size();
    emit qrcodeBase64Changed();
}

void Module8Vm::onTick()
{
    // Counting from 15, fifteen ticks bring the value to 0 and the sixteenth finds it there and
    // expires the code, so 0 is shown for one interval.
    if (countdownSeconds() > 0) {
        setCountdownSeconds(countdownSeconds() - 1);
        return;
    }
    stopCountdown();
    MyMessage::getInstance()->showError(QStringLiteral("二维码已失效，请重新刷卡"));
}

void Module8Vm::stopCountdown()
{
    m_timer.stop();
    setIsCountingDown(false);
    setCountdownSeconds(0);
    setQrcodeUrl(QString());
    setCardNo(QString());
    m_image = QImage();
    m_qrcodeBase64.clear();
    emit qrcodeBase64Changed();
}
