#pragma once

class ISerializable;
class IArray;
class IDictionary;

namespace orv {

// How the mapping reaches the list/map interfaces of a value held in a QVariant, by meta type id.
// Array<T> types fill this in when their meta type is registered (see ORV_DECLARE_ARRAY).
struct ValueAccess
{
    ISerializable *(*serializable)(void *value) = nullptr;
    IArray *(*array)(void *value) = nullptr;
    IDictionary *(*dictionary)(void *value) = nullptr;
    // Record lists (Array<X*>) only: fill *target (an empty Array<X*>) with deep copies of the
    // source list's records, null elements skipped; delete every element of a list at once.
    void (*copyRecords)(const void *source, void *target) = nullptr;
    void (*deleteRecords)(const void *list) = nullptr;
    // Lists only: runs `use` on a default-constructed value of the type, made on the stack, so a
    // property can be read into it without a QVariant (and the heap) around it.
    void (*withValue)(void (*use)(void *value, void *context), void *context) = nullptr;
    // Lists only: makes room for `size` elements in the list the value's IArray fills.
    void (*reserve)(void *value, int size) = nullptr;
};

void registerValueAccess(int typeId, const ValueAccess &access);
ValueAccess valueAccess(int typeId);   // all null for a type nobody registered

} // namespace orv
