#pragma once

#include "serializer/IObjectFactory.h"

// Creates instances through the class's invokable parameterless constructor (a data class
// declares `Q_INVOKABLE explicit X(QObject *parent = nullptr)`, which moc also lists as `X()`).
class DefaultObjectFactory : public IObjectFactory
{
public:
    // Logs two critical lines and returns null when the class cannot be created.
    void *create(const QMetaObject *metaObject) const override;

    // The new instance without a parent, or null. No logging.
    void *newInstance(const QMetaObject *metaObject) const;
};
