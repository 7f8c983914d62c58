/*
 * Keeps one process-wide table from meta type id to accessor functions; registering locks it for
 * writing, while lookups share the lock and receive a copy.
 */
#include "serializer/ValueAccess.h"

#include <QHash>
#include <QReadWriteLock>

namespace orv {
namespace {
struct Registry
{
    QReadWriteLock lock;
    QHash<int, ValueAccess> entries;
};
Registry &registry()
{
    // Built on the first call, so registrations made during static initialization find it ready.
    static Registry r;
    return r;
}
} // namespace

void registerValueAccess(int typeId, const ValueAccess &access)
{
    Registry &r = registry();
    QWriteLocker locker(&r.lock);
    r.entries.insert(typeId, access);
}

ValueAccess valueAccess(int typeId)
{
    Registry &r = registry();
    QReadLocker locker(&r.lock);
    return r.entries.value(typeId);
}

} // namespace orv
