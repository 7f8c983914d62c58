/*
 * Turns card swipes into input for a keypad dialog. init() chooses the card stack, and whether
 * m_staffRefused is listening later tells readingExec() to accept or refuse a staff card.
 */
#include "dialogs/NumKeyVm.h"

#include "common/MyMessage.h"
#include "net/GlobalConfig.h"

NumKeyVm::NumKeyVm(QObject *parent)
    : BaseObject(parent)
    , m_config(GlobalConfig::getInstance())
    , m_cards(this)
    , m_staffRefused(this)
{
}

void NumKeyVm::init(bool isReading, int readType)
{
    const bool hand = isReading && readType == 1 && m_config->isHandCardDevice == 1;
    if (hand)
        m_staffRefused.listen(orv::CardListening::Staff);
    else
        m_staffRefused.stop();
    // hand is false here too, so init(false) stops both listeners.
    if (!isReading) {
        m_cards.stop();
        return;
    }
    m_cards.listen(hand ? orv::CardListening::Hand : orv::CardListening::Staff);
}

void NumKeyVm::readingExec(QString number)
{
    if (number.isEmpty())
        return;
    if (m_staffRefused.isListening()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("这是员工卡，请刷手牌"));
        return;
    }
    emit successSignal(number);
}

void NumKeyVm::readingHandExec(QString number)
{
    if (!number.isEmpty())
        emit successSignal(number);
}
