#pragma once

// Property macros for data objects, result wrappers and every other notifying property.
//
//   class RoomDto : public QObject {
//       Q_OBJECT
//       ORV_PROPERTY(QString, roomNo, setRoomNo)              // roomNo(), setRoomNo(), roomNoChanged()
//       ORV_PROPERTY(double, amount, setAmount)               // relative tolerance, see sameValue
//       ORV_PROPERTY(StaffDto *, staff, setStaff)             // pointer identity; the macro owns nothing
//       ORV_LIST_PROPERTY(HandCardDto *, cardList, setCardList)   // Array<HandCardDto*>
//       ORV_LIST_PROPERTY(QString, permissions, setPermissions)   // Array<QString>
//   public:
//       Q_INVOKABLE explicit RoomDto(QObject *parent = nullptr);
//       ~RoomDto() override;   // orv::releaseLater(m_staff); orv::deleteElements(m_cardList);
//   };
//   ORV_DECLARE_ARRAY(RoomDto)   // after the class, at global scope: Array<RoomDto*> as a meta type
//
//   class StockQryVm : public QObject {
//       Q_OBJECT
//       ORV_MODEL(DepartStockModel, pStockModel)   // pStockModel(), pStockModelChanged(); read-only
//   };
//
// Each macro declares a FINAL Q_PROPERTY, a getter named like the property, the given setter, which
// stores and emits only on a real change, the argument-less signal <name>Changed, and the member
// m_<name>, value-initialised ("", 0, false, nullptr, empty list). The access is `private:` after it.
// The property's type is registered with the meta-type system at start-up, so a pointer type X*
// needs X complete and a list type needs its ORV_DECLARE_ARRAY before the holder class.

#include "serializer/Array.h"

#include <QList>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace orv {

// Setter equality: values compare with ==, pointers by identity, lists element-wise.
template<typename T>
inline bool sameValue(const T &a, const T &b)
{
    return a == b;
}

// A list member (ArrayMember<T>) and the Array<T> handed to its setter meet here as QList<T>.
template<typename T>
inline bool sameValue(const QList<T> &a, const QList<T> &b)
{
    return a == b;
}

// Money and quantities: |a-b| * 1e12 <= min(|a|, |b|); two zeros are equal, zero differs from anything else.
inline bool sameValue(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

namespace detail {
template<typename T>
struct MemberType
{
    using type = T;
};
template<typename T>
struct MemberType<Array<T>>
{
    using type = ArrayMember<T>;
};
// moc registers only the property types it saw in the same file, and looks the others up by the
// name written in Q_PROPERTY (unqualified inside a namespace). Register each type, and that name.
// A built-in type's id is a constant: its member is then initialised at compile time, and start-up
// does not run one guarded initialiser per property in every file that includes the class.
template<typename T>
constexpr int registerPropertyType(const char *writtenName)
{
    if constexpr (QMetaTypeId2<T>::IsBuiltIn)
        return qMetaTypeId<T>();
    else
        return qRegisterMetaType<T>(writtenName);
}
} // namespace detail

// The stored type of a property: a list property's member always fills its own list.
template<typename T>
using Member = typename detail::MemberType<T>::type;

// Destructor helpers: a record list deletes its elements at once, a single record goes later.
template<typename X>
void deleteElements(Array<X *> &list)
{
    const QList<X *> items = list;   // emptied first: nothing reads freed pointers through the holder
    list.clear();
    for (X *item : items)
        delete item;
}

template<typename X>
void releaseLater(X *&record)
{
    if (record) {
        record->deleteLater();
        record = nullptr;
    }
}

// The model a view model owns and shows through ORV_MODEL: made with the view model, never
// replaced, released with deleteLater() (a view may still read it while the screen closes).
template<typename Model>
class OwnedModel
{
public:
    OwnedModel()
        : m_model(new Model)
    {
    }
    ~OwnedModel() { m_model->deleteLater(); }
    OwnedModel(const OwnedModel &) = delete;
    OwnedModel &operator=(const OwnedModel &) = delete;

    Model *get() const { return m_model; }

private:
    Model *const m_model;
};

} // namespace orv

#define ORV_PROPERTY_IMPL(Type, name, setter, init)                                               \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed FINAL)                       \
public:                                                                                           \
    Type name() const { return m_##name; }                                                        \
    void setter(Type const &value)                                                                \
    {                                                                                             \
        if (orv::sameValue(m_##name, value))                                                      \
            return;                                                                               \
        m_##name = value;                                                                         \
        Q_EMIT name##Changed();                                                                   \
    }                                                                                             \
Q_SIGNALS:                                                                                        \
    void name##Changed();                                                                         \
                                                                                                  \
private:                                                                                          \
    orv::Member<Type> m_##name init;                                                              \
    static inline const int orv_typeId_##name = orv::detail::registerPropertyType<Type>(#Type);

// A property whose member starts at `initial` instead of the type's default, e.g.
//   ORV_PROPERTY_INIT(int, bf_open_hours, setBf_open_hours, 1)
#define ORV_PROPERTY_INIT(Type, name, setter, initial) ORV_PROPERTY_IMPL(Type, name, setter, {initial})

#define ORV_PROPERTY(Type, name, setter) ORV_PROPERTY_IMPL(Type, name, setter, {})

// A list property over Array<Elem>; Elem is QString or a pointer to a data class declared with
// ORV_DECLARE_ARRAY.
#define ORV_LIST_PROPERTY(Elem, name, setter) ORV_PROPERTY(Array<Elem>, name, setter)

// A list model the view model owns and QML reads but cannot replace (READ and NOTIFY only; the
// signal is never emitted, as the model stays the same object for the view model's life).
#define ORV_MODEL(Type, name)                                                                     \
    Q_PROPERTY(Type *name READ name NOTIFY name##Changed FINAL)                                   \
public:                                                                                           \
    Type *name() const { return m_##name.get(); }                                                 \
Q_SIGNALS:                                                                                        \
    void name##Changed();                                                                         \
                                                                                                  \
private:                                                                                          \
    orv::OwnedModel<Type> m_##name;                                                               \
    static inline const int orv_typeId_##name = orv::detail::registerPropertyType<Type *>(#Type "*");
