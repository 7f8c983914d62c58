/*
 * Passes staff-card and hand-card swipes on through the same signal, dropping empty numbers and
 * checking nothing else.
 */
#include "dialogs/InputOrReadVm.h"

InputOrReadVm::InputOrReadVm(QObject *parent)
    : BaseObject(parent)
    , m_cards(this, orv::CardListening::Staff)
{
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
