#include "dialogs/InputOrReadVm.h"

#include "app/MainClass.h"

InputOrReadVm::InputOrReadVm(QObject *parent)
    : BaseObject(parent)
    , m_main(MainClass::getInstance())
{
    m_main->startReadStaff(this);
}

InputOrReadVm::~InputOrReadVm()
{
    m_main->stopReadStaff(this);
}

void InputOrReadVm::readingExec(QString number)
{
    if (!number.isEmpty())
        emit successSignal(number);
}

void InputOrReadVm::readingHandExec(QString number)
{
    readingExec(number);
}
