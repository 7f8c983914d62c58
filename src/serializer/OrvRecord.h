#pragma once

// A record (data object) in one header: properties, then ORV_RECORD.
//
//   #include "serializer/OrvRecord.h"
//   class StaffDto : public QObject {
//       Q_OBJECT
//       ORV_PROPERTY(QString, staffNo, setStaffNo)
//       ORV_PROPERTY(double, amount, setAmount)
//       ORV_PROPERTY_INIT(int, hours, setHours, 1)           // starts at 1
//       ORV_PROPERTY(ItemDto *, item, setItem)               // nested record, owned
//       ORV_LIST_PROPERTY(SkillDto *, skills, setSkills)     // Array<SkillDto*>, owned
//       ORV_LIST_PROPERTY(QString, codes, setCodes)          // Array<QString>
//       ORV_RECORD(StaffDto)
//   };
//   ORV_DECLARE_ARRAY(StaffDto)   // global scope: Array<StaffDto*>, and its deep list copy
//
// ORV_RECORD(X) declares, inline:
//   Q_INVOKABLE explicit X(QObject *parent = nullptr);   // what the JSON mapping creates
//   explicit X(const X *other);   // deep copy of every property: no parent, no signals; nested
//                                 // records copied with their own copy, record lists element by
//                                 // element with null elements skipped; null other: defaults
//   ~X() override;                // record-list elements deleted at once, nested records later
// and leaves the access `private:`. ORV_RECORD_BASE(X, Base) is the same for a record class
// derived from another record class (Base's own properties are copied too, and released by
// Base's destructor).
//
// Elsewhere:
//   Array<X*> orv::copyRecords(const QList<X*> &source);   // fresh deep copies, nulls skipped
//   orv::copyRecord(target, source);   // the copy behind the macro, usable to refresh a record
//                                      // in place (what it replaces is released)

#include "serializer/OrvProperty.h"

#include <QObject>

namespace orv {

// Copies every writable property of `target`'s class (base classes included, objectName not)
// from the same-named property of `source`, with target's signals blocked: values and text lists
// as they are, nested records and record lists as fresh deep copies. Everything is copied first,
// then the records the target held before are released (list elements at once, nested records
// with deleteLater), so a source that holds the target's own records is safe. A null source or
// source == target changes nothing.
void copyRecord(QObject *target, const QObject *source);

namespace detail {
using RecordCopier = QObject *(*)(const QObject *source);
// Links a record class to its copy constructor, for copies of nested records and list elements.
bool registerRecordCopier(const QMetaObject *metaObject, RecordCopier copier);
// Releases the nested records and record-list elements of the properties `metaObject` itself
// declares (not those of its bases): the destructor behind ORV_RECORD.
void releaseRecord(QObject *record, const QMetaObject *metaObject);
} // namespace detail

} // namespace orv

#define ORV_RECORD_BASE(Class, Base)                                                              \
public:                                                                                           \
    Q_INVOKABLE explicit Class(QObject *parent = nullptr) : Base(parent) {}                       \
    explicit Class(const Class *other) : Base(static_cast<QObject *>(nullptr))                    \
    {                                                                                             \
        orv::copyRecord(this, other);                                                             \
    }                                                                                             \
    ~Class() override { orv::detail::releaseRecord(this, &Class::staticMetaObject); }             \
                                                                                                  \
private:                                                                                          \
    static QObject *orv_copyRecord(const QObject *other)                                          \
    {                                                                                             \
        return new Class(static_cast<const Class *>(other));                                      \
    }                                                                                             \
    static inline const bool orv_copierRegistered =                                               \
        orv::detail::registerRecordCopier(&Class::staticMetaObject, &Class::orv_copyRecord);

#define ORV_RECORD(Class) ORV_RECORD_BASE(Class, QObject)
