/*
 * Supplies the do-nothing card hooks, so subclasses override just what they need.
 */
#include "app/BaseObject.h"

BaseObject::BaseObject(QObject *parent)
    : QObject(parent)
{
}

void BaseObject::readingExec(QString number)
{
    Q_UNUSED(number)
}

void BaseObject::readingHandExec(QString number)
{
    Q_UNUSED(number)
}
