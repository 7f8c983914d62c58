/*
 * Pairs each join of a card-reader stack with one leave; m_listening records whether a leave is
 * still owed.
 */
#include "app/CardListening.h"

#include "app/MainClass.h"

namespace orv {

CardListening::CardListening(BaseObject *vm)
    : m_vm(vm)
    , m_main(MainClass::getInstance())
{
}

CardListening::CardListening(BaseObject *vm, Stack stack)
    : CardListening(vm)
{
    listen(stack);
}

CardListening::~CardListening()
{
    stop();
}

void CardListening::listen(Stack stack)
{
    // Must precede the assignment below: stop() picks the stack to leave from m_stack.
    stop();
    m_stack = stack;
    m_listening = true;
    if (stack == Hand)
        m_main->startReadHand(m_vm);
    else
        m_main->startReadStaff(m_vm);
}

void CardListening::stop()
{
    // Makes a second stop(), such as the destructor's, harmless.
    if (!m_listening)
        return;
    m_listening = false;
    if (m_stack == Hand)
        m_main->stopReadHand(m_vm);
    else
        m_main->stopReadStaff(m_vm);
}

}   // namespace orv
