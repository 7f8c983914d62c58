#pragma once

struct QMetaObject;

// Creates an empty instance of the class a meta-object describes.
// For QObject classes the untyped pointer is the instance's QObject pointer; null on failure.
class IObjectFactory
{
public:
    virtual void *create(const QMetaObject *metaObject) const = 0;

protected:
    ~IObjectFactory() = default;
};
