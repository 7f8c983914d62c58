#include "serializer/DefaultObjectFactory.h"

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QVarLengthArray>

#include <cstring>

namespace {

// Index of the parameterless constructor "Name()" (name without namespace), or -1.
int findDefaultConstructor(const QMetaObject *metaObject)
{
    const char *name = metaObject->className();
    if (const char *colon = std::strrchr(name, ':'))
        name = colon + 1;
    const int length = int(std::strlen(name));

    QVarLengthArray<char, 512> signature;   // stays on the stack for every class name we have
    signature.append(name, length);
    signature.append("()", 3);              // with the terminating zero

    int index = metaObject->indexOfConstructor(signature.constData());
    if (index < 0)
        index = metaObject->indexOfConstructor(QMetaObject::normalizedSignature(signature.constData()));
    return index;
}

} // namespace

void *DefaultObjectFactory::newInstance(const QMetaObject *metaObject) const
{
    if (!metaObject)
        return nullptr;
    // Constructor indexes never change for a class; look each class up once per thread. The
    // elements of a list are all of one class: the last class answers them without the table.
    thread_local QHash<const QMetaObject *, int> constructors;
    thread_local const QMetaObject *lastClass = nullptr;
    thread_local int lastConstructor = -1;
    if (metaObject != lastClass) {
        auto it = constructors.constFind(metaObject);
        if (it == constructors.constEnd())
            it = constructors.insert(metaObject, findDefaultConstructor(metaObject));
        lastClass = metaObject;
        lastConstructor = *it;
    }
    if (lastConstructor < 0)
        return nullptr;

    void *instance = nullptr;
    void *args[] = { &instance };
    if (metaObject->static_metacall(QMetaObject::CreateInstance, lastConstructor, args) == 0)
        return nullptr;   // no static meta-call
    return instance;
}

void *DefaultObjectFactory::create(const QMetaObject *metaObject) const
{
    void *instance = newInstance(metaObject);
    if (!instance) {
        qCritical("Failed to create an instance of type %s", metaObject ? metaObject->className() : "");
        qCritical("Did you forget to declare a public parameterless Q_INVOKABLE constructor?");
    }
    return instance;
}
