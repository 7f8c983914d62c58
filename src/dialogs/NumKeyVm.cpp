#include "dialogs/NumKeyVm.h"

#include "app/MainClass.h"
#include "net/GlobalConfig.h"

NumKeyVm::NumKeyVm(QObject *parent)
    : BaseObject(parent)
    , m_main(MainClass::getInstance())
    , m_config(GlobalConfig::getInstance())
{
}

NumKeyVm::~NumKeyVm()
{
    if (!m_isReading)
        return;
    if (m_stackKind == 1)
        m_main->stopReadHand(this);
    else
        m_main->stopReadStaff(this);
}

void NumKeyVm::init(bool isReading, int readType)
{
    m_isReading = isReading;
    m_stackKind = 0;
    if (!isReading)
        return;
    if (readType == 1 && m_config->isHandCardDevice == 1) {
        m_stackKind = 1;
        m_main->startReadHand(this);
    } else {
        m_main->startReadStaff(this);
    }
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
