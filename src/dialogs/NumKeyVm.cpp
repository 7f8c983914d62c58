#include "dialogs/NumKeyVm.h"

#include "net/GlobalConfig.h"

NumKeyVm::NumKeyVm(QObject *parent)
    : BaseObject(parent)
    , m_config(GlobalConfig::getInstance())
    , m_cards(this)
{
}

void NumKeyVm::init(bool isReading, int readType)
{
    if (!isReading) {
        m_cards.stop();
        return;
    }
    const bool hand = readType == 1 && m_config->isHandCardDevice == 1;
    m_cards.listen(hand ? orv::CardListening::Hand : orv::CardListening::Staff);
}

void NumKeyVm::readingExec(QString number)
{
    if (!number.isEmpty())
        emit successSignal(number);
}

void NumKeyVm::readingHandExec(QString number)
{
    readingExec(number);
}
