#pragma once

// A view model's place on one of the controller's card-reader stacks, as a member:
//
//   orv::CardListening m_cards{this, orv::CardListening::Staff};   // listens from construction
//   orv::CardListening m_cards{this};                               // or later: m_cards.listen(stack)
//
// listen() leaves the stack it was on before joining the new one; the destructor (and stop())
// leaves it, so a closed dialog never stays behind as a listener.

class BaseObject;
class MainClass;

namespace orv {

class CardListening
{
public:
    enum Stack {
        Staff,   // staff cards: readingExec
        Hand,    // hand cards: readingHandExec
    };

    explicit CardListening(BaseObject *vm);
    CardListening(BaseObject *vm, Stack stack);
    ~CardListening();

    CardListening(const CardListening &) = delete;
    CardListening &operator=(const CardListening &) = delete;

    void listen(Stack stack);
    void stop();

    bool isListening() const { return m_listening; }
    Stack stack() const { return m_stack; }

private:
    BaseObject *m_vm;
    MainClass *m_main;
    Stack m_stack = Staff;
    bool m_listening = false;
};

}   // namespace orv
