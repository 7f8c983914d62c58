/*
 * Deep-copies and releases QObject records through their meta-objects. A class's writable
 * properties are sorted once into plain values, single records and record lists, and that plan is
 * cached beside the registered copiers in one lock-guarded registry. Cloning uses a registered
 * copier or else creates an instance and has copyRecord fill it, which clones nested records in
 * turn, so a cyclic record graph would never finish. Release walks the same plan, one class level
 * at a time.
 */
#include "serializer/OrvRecord.h"

#include "serializer/DefaultObjectFactory.h"
#include "serializer/ValueAccess.h"

#include <QHash>
#include <QMetaProperty>
#include <QReadWriteLock>
#include <QSignalBlocker>
#include <QVariant>
#include <QVector>

namespace orv {
namespace {

enum class Kind { Value, Record, RecordList };

struct PropertyPlan
{
    QMetaProperty property;
    int userType = 0;
    Kind kind = Kind::Value;
    ValueAccess access;   // record lists: their copy and delete
};

// A class's writable properties from QObject's on, classified once.
struct ClassPlan
{
    QVector<PropertyPlan> properties;
    bool owns = false;   // any record or record-list property at all
};

// Both tables are keyed by meta-object address, so a subclass never picks up its base's copier or
// plan.
struct Registry
{
    QReadWriteLock lock;
    QHash<const QMetaObject *, detail::RecordCopier> copiers;
    QHash<const QMetaObject *, ClassPlan> plans;
};

// A function-local static exists from its first use, so copiers can register during static
// initialisation of other files.
Registry &registry()
{
    static Registry r;
    return r;
}

ClassPlan makePlan(const QMetaObject *meta, bool *complete)
{
    ClassPlan plan;
    *complete = true;
    // Starting at QObject's own property count leaves out objectName, which is therefore never
    // copied.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        PropertyPlan p;
        p.property = meta->property(i);
        if (!p.property.isWritable())
            continue;
        p.userType = p.property.userType();
        if (p.userType == QMetaType::UnknownType)
            *complete = false;   // registered later: classify again next time
        if (QMetaType::typeFlags(p.userType) & QMetaType::PointerToQObject) {
            p.kind = Kind::Record;
        } else {
            // A list counts as a record list only with both functions present: Array<QString> has
            // neither and stays a Value, copied as a whole. A pointer to a class not derived from
            // QObject also stays a Value, so its address is shared.
            p.access = valueAccess(p.userType);
            if (p.access.copyRecords && p.access.deleteRecords)
                p.kind = Kind::RecordList;
        }
        plan.owns = plan.owns || p.kind != Kind::Value;
        plan.properties.append(p);
    }
    return plan;
}

// Returns a copy, which stays valid after the lock is released. Two threads may build the same
// plan at once; the second insert just replaces an equal one.
ClassPlan planFor(const QMetaObject *meta)
{
    Registry &r = registry();
    {
        QReadLocker locker(&r.lock);
        const auto found = r.plans.constFind(meta);
        if (found != r.plans.cend())
            return found.value();
    }
    bool complete = false;
    ClassPlan plan = makePlan(meta, &complete);
    if (complete) {
        QWriteLocker locker(&r.lock);
        r.plans.insert(meta, plan);
    }
    return plan;
}

// The object a record property holds (its variant is of the property's pointer type).
QObject *asObject(const QVariant &value)
{
    return value.isValid() ? *static_cast<QObject *const *>(value.constData()) : nullptr;
}

QVariant pointerVariant(int userType, QObject *object)
{
    return QVariant(userType, &object);
}

// What copyRecord replaced, released once everything is copied.
struct Replaced
{
    QVector<QObject *> records;
    QVector<QPair<QVariant, const PropertyPlan *>> lists;
};

} // namespace

QObject *detail::cloneRecord(const QObject *source)
{
    if (!source)
        return nullptr;
    const QMetaObject *meta = source->metaObject();
    RecordCopier copier = nullptr;
    {
        Registry &r = registry();
        QReadLocker locker(&r.lock);
        // The lock ends with this block, before any copying: nested copies come back here and to
        // planFor, which may need the write lock.
        copier = r.copiers.value(meta);
    }
    if (copier)
        return copier(source);
    auto *copy = static_cast<QObject *>(DefaultObjectFactory().newInstance(meta));
    if (copy)
        copyRecord(copy, source);
    return copy;
}

bool detail::registerRecordCopier(const QMetaObject *metaObject, RecordCopier copier)
{
    Registry &r = registry();
    QWriteLocker locker(&r.lock);
    r.copiers.insert(metaObject, copier);
    return true;
}

void copyRecord(QObject *target, const QObject *source)
{
    if (!target || !source || target == source)
        return;
    const QMetaObject *meta = target->metaObject();
    const QMetaObject *sourceMeta = source->metaObject();
    // Must outlive `replaced`, whose list entries point into this plan's properties.
    const ClassPlan plan = planFor(meta);
    Replaced replaced;
    {
        const QSignalBlocker quiet(target);
        for (const PropertyPlan &p : plan.properties) {
            QMetaProperty from = p.property;
            if (sourceMeta != meta) {
                // Between different classes, properties pair up by name and must have the same
                // type; the target keeps its value for any other.
                from = sourceMeta->property(sourceMeta->indexOfProperty(p.property.name()));
                if (!from.isValid() || from.userType() != p.userType)
                    continue;
            }
            const QVariant value = from.read(source);
            switch (p.kind) {
            case Kind::Value:
                p.property.write(target, value);
                break;
            case Kind::Record: {
                QObject *before = asObject(p.property.read(target));
                // A null source record, or one that cannot be cloned, leaves null here.
                p.property.write(target, pointerVariant(p.userType, detail::cloneRecord(asObject(value))));
                if (before)
                    replaced.records.append(before);
                break;
            }
            case Kind::RecordList: {
                QVariant copies(p.userType, nullptr);
                p.access.copyRecords(value.constData(), copies.data());
                // This variant holds the old list's pointers after the write below replaces the
                // list.
                replaced.lists.append({p.property.read(target), &p});
                p.property.write(target, copies);
                break;
            }
            }
        }
    }
    // Released only now because the source may itself sit inside one of the target's old records
    // or lists.
    for (const auto &list : replaced.lists)
        list.second->access.deleteRecords(list.first.constData());
    for (QObject *record : replaced.records)
        record->deleteLater();
}

void detail::releaseRecord(QObject *record, const QMetaObject *metaObject)
{
    const ClassPlan plan = planFor(metaObject);
    if (!plan.owns)
        return;
    const QSignalBlocker quiet(record);
    // Inherited properties are left alone: with an offset of 4, indexes 1 to 3 are skipped.
    const int own = metaObject->propertyOffset();
    for (const PropertyPlan &p : plan.properties) {
        if (p.kind == Kind::Value || p.property.propertyIndex() < own)
            continue;
        const QVariant held = p.property.read(record);
        if (p.kind == Kind::Record) {
            if (QObject *nested = asObject(held)) {
                p.property.write(record, pointerVariant(p.userType, nullptr));
                nested->deleteLater();
            }
        } else {
            // Emptied first: nothing reads freed pointers through the holder.
            p.property.write(record, QVariant(p.userType, nullptr));
            p.access.deleteRecords(held.constData());
        }
    }
}

} // namespace orv
