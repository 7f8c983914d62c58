#pragma once

// The busy flag of a view model around one operation:
//
//   orv::BusyScope busy(this, &LoginVm::isEnabled, &LoginVm::setIsEnabled);
//   if (!busy)
//       return false;     // the flag was already cleared: busy
//   ...                   // every return sets the flag again
//   busy.keep();          // unless the operation ends with the flag cleared
//
// The scope clears the flag through the view model's setter when it starts and sets it again when
// it ends, unless keep() was called or the view model is gone. The form without a getter reads the
// flag through the setter itself: property setters store and notify only on a real change, so a
// setter that changes no property of the view model found the flag already cleared.

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVector>

namespace orv {

template<class Vm>
class BusyScope
{
public:
    using Getter = bool (Vm::*)() const;
    using Setter = void (Vm::*)(const bool &);

    BusyScope(Vm *vm, Getter get, Setter set)
        : m_vm(vm)
        , m_set(set)
    {
        m_started = (vm->*get)();
        if (m_started)
            (vm->*set)(false);
    }

    BusyScope(Vm *vm, Setter set)
        : m_vm(vm)
        , m_set(set)
    {
        const QVector<QVariant> before = flags(vm);
        (vm->*set)(false);
        m_started = flags(vm) != before;
    }

    ~BusyScope()
    {
        if (m_started && !m_kept && m_vm)
            (m_vm.data()->*m_set)(true);
    }

    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    // False when the flag was already cleared: the operation must not start.
    explicit operator bool() const { return m_started; }

    // The flag stays cleared when the scope ends.
    void keep() { m_kept = true; }

private:
    static QVector<QVariant> flags(const QObject *vm)
    {
        QVector<QVariant> values;
        const QMetaObject *meta = vm->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.type() == QVariant::Bool && p.isWritable())
                values.append(p.read(vm));
        }
        return values;
    }

    QPointer<Vm> m_vm;
    Setter m_set;
    bool m_started = false;
    bool m_kept = false;
};

}   // namespace orv
