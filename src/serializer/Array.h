#pragma once

#include "serializer/IArray.h"
#include "serializer/IObjectFactory.h"
#include "serializer/ValueAccess.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <type_traits>
#include <utility>

// The list type of every list-valued property: a QList<T> plus the IArray road of the JSON mapping.
// T is QString (texts) or a pointer to a data class (records).
//
// The IArray operations act on the list of `target()`, the QList operations on the array's own list.
// A copy (copy construction or assignment) takes the source's target, so the copy a property
// getter hands out still fills the holder's list through IArray. A holder's member is an
// ArrayMember<T> (declared by ORV_PROPERTY / ORV_LIST_PROPERTY): it always targets itself, and
// assigning into it copies the list only. Moving from an array that targets itself (a temporary)
// leaves the destination targeting itself, never the dying source.
template<typename T>
class Array : public QList<T>, public IArray
{
    static_assert(std::is_same<T, QString>::value || std::is_pointer<T>::value,
                  "Array<T> holds texts or pointers to data classes");

public:
    Array() : m_target(this) {}
    Array(std::initializer_list<T> items) : QList<T>(items), m_target(this) {}
    Array(const QList<T> &items) : QList<T>(items), m_target(this) {}
    Array(const Array &other) : QList<T>(other), m_target(other.m_target) {}
    Array(Array &&other) noexcept
        : QList<T>(std::move(other)), m_target(other.m_target == &other ? this : other.m_target)
    {
    }
    ~Array() = default;

    Array &operator=(const Array &other)
    {
        QList<T>::operator=(other);
        if (!m_held)
            m_target = other.m_target;
        return *this;
    }
    Array &operator=(Array &&other) noexcept
    {
        Array *source = other.m_target == &other ? this : other.m_target;
        QList<T>::operator=(std::move(other));
        if (!m_held)
            m_target = source;
        return *this;
    }

    Array *target() const { return m_target; }

    bool isScalar() const override { return std::is_same<T, QString>::value; }

    const QMetaObject *metaObject() const override
    {
        if constexpr (std::is_same<T, QString>::value)
            return nullptr;
        else
            return &std::remove_pointer_t<T>::staticMetaObject;
    }

    void *createElement(const IObjectFactory &factory) override
    {
        if constexpr (std::is_same<T, QString>::value) {
            Q_UNUSED(factory)
            return nullptr;
        } else {
            using X = std::remove_pointer_t<T>;
            void *created = factory.create(&X::staticMetaObject);
            T element;
            if constexpr (std::is_base_of<QObject, X>::value)
                element = static_cast<T>(static_cast<QObject *>(created));
            else
                element = static_cast<T>(created);
            m_target->QList<T>::append(element);   // a failed creation appends its null too
            return created;
        }
    }

    QList<QVariant> toVariantList() const override
    {
        QList<QVariant> result;
        const QList<T> &items = *m_target;
        result.reserve(items.size());
        for (const T &item : items)
            result.append(QVariant::fromValue(item));
        return result;
    }

    void addElement(const QVariant &value) override
    {
        if constexpr (std::is_same<T, QString>::value) {
            QString text;
            if (value.userType() == QMetaType::QString || value.canConvert<QString>())
                text = value.toString();
            m_target->QList<T>::append(text);
        } else {
            Q_UNUSED(value)
        }
    }

    void initialize() override { m_target->QList<T>::clear(); }

protected:
    struct HeldTag {};
    explicit Array(HeldTag) : m_target(this), m_held(true) {}

private:
    Array *m_target;
    bool m_held = false;   // a holder's member: keeps targeting itself whatever is assigned
};

// The member behind a list property. Copying into it (construction or assignment) copies the list
// only, so a holder never fills another holder's list or a freed temporary.
template<typename T>
class ArrayMember : public Array<T>
{
public:
    ArrayMember() : Array<T>(typename Array<T>::HeldTag{}) {}
    ArrayMember(const QList<T> &items) : ArrayMember() { QList<T>::operator=(items); }
    ArrayMember(std::initializer_list<T> items) : ArrayMember() { QList<T>::operator=(QList<T>(items)); }
    ArrayMember(const ArrayMember &other) : ArrayMember() { QList<T>::operator=(other); }
    ArrayMember &operator=(const ArrayMember &other)
    {
        QList<T>::operator=(other);
        return *this;
    }
    ArrayMember &operator=(const QList<T> &items)
    {
        QList<T>::operator=(items);
        return *this;
    }
    ArrayMember &operator=(std::initializer_list<T> items)
    {
        QList<T>::operator=(QList<T>(items));
        return *this;
    }
};

namespace orv {
namespace detail {
// A parentless deep copy of a record, of its own (most derived) class: through the copy
// constructor ORV_RECORD registered, else a new instance filled by orv::copyRecord. Null when
// the class cannot be created.
QObject *cloneRecord(const QObject *source);
} // namespace detail

// Fresh deep copies of every record of a list, in order; null entries are skipped. The caller
// (or the holder it hands the list to) owns the copies.
template<typename X>
Array<X *> copyRecords(const QList<X *> &source)
{
    static_assert(std::is_base_of<QObject, X>::value, "records are QObjects");
    Array<X *> copies;
    copies.reserve(source.size());
    for (const X *item : source) {
        if (item) {
            if (QObject *copy = detail::cloneRecord(item))
                copies.append(static_cast<X *>(copy));
        }
    }
    return copies;
}

namespace detail {

template<typename A>
ValueAccess arrayValueAccess()
{
    ValueAccess access;
    access.serializable = [](void *value) -> ISerializable * { return static_cast<A *>(value); };
    access.array = [](void *value) -> IArray * { return static_cast<A *>(value); };
    access.withValue = [](void (*use)(void *value, void *context), void *context) {
        A value;
        use(&value, context);
    };
    access.reserve = [](void *value, int size) {
        static_cast<A *>(value)->target()->QList<typename A::value_type>::reserve(size);
    };
    using T = typename A::value_type;
    if constexpr (std::is_pointer<T>::value) {
        using X = std::remove_pointer_t<T>;
        if constexpr (std::is_base_of<QObject, X>::value) {
            access.copyRecords = [](const void *source, void *target) {
                *static_cast<A *>(target) = copyRecords<X>(*static_cast<const A *>(source));
            };
            access.deleteRecords = [](const void *list) {
                for (T item : *static_cast<const A *>(list))
                    delete item;
            };
        }
    }
    return access;
}

// Runs once per Array type, right after its id is known (the converter needs the id stored).
template<typename T>
void arrayTypeRegistered(int typeId)
{
    if constexpr (std::is_pointer<T>::value)
        qMetaTypeId<T>();   // the element pointer type, with its class's meta-object
    // QVariant and QML see the list as a sequence, as they do a QList<T>.
    const int iterable = qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>();
    if (!QMetaType::hasRegisteredConverterFunction(typeId, iterable)) {
        QMetaType::registerConverter<Array<T>, QtMetaTypePrivate::QSequentialIterableImpl>(
            [](const Array<T> &a) {
                return QtMetaTypePrivate::QSequentialIterableImpl(static_cast<const QList<T> *>(&a));
            });
    }
}

} // namespace detail
} // namespace orv

// Declares Array<ELEM> as a meta type (like Q_DECLARE_METATYPE) and, on its first registration,
// makes its IArray reachable from a QVariant, registers the element pointer type and, for a
// record list, the deep copy and release that orv::copyRecord and ORV_RECORD use.
#define ORV_DECLARE_ARRAY_TYPE(ELEM)                                                              \
    template<>                                                                                    \
    struct QMetaTypeId<Array<ELEM>>                                                               \
    {                                                                                             \
        enum { Defined = 1 };                                                                     \
        static int qt_metatype_id()                                                               \
        {                                                                                         \
            static QBasicAtomicInt metatype_id = Q_BASIC_ATOMIC_INITIALIZER(0);                   \
            if (const int id = metatype_id.loadAcquire())                                         \
                return id;                                                                        \
            const int newId = qRegisterMetaType<Array<ELEM>>(                                     \
                "Array<" #ELEM ">", reinterpret_cast<Array<ELEM> *>(quintptr(-1)));               \
            orv::registerValueAccess(newId, orv::detail::arrayValueAccess<Array<ELEM>>());        \
            metatype_id.storeRelease(newId);                                                      \
            orv::detail::arrayTypeRegistered<ELEM>(newId);                                        \
            return newId;                                                                         \
        }                                                                                         \
    };

// After a data class X: declares Array<X*> for list properties of X records.
#define ORV_DECLARE_ARRAY(X) ORV_DECLARE_ARRAY_TYPE(X *)

ORV_DECLARE_ARRAY_TYPE(QString)
