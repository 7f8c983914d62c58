#pragma once

#include "serializer/OrvProperty.h"

// One department (work area): of an operator, of the terminal, or of the department list.
class WorkAreaDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)

public:
    Q_INVOKABLE explicit WorkAreaDto(QObject *parent = nullptr);
    explicit WorkAreaDto(const WorkAreaDto *other);   // parentless copy, no signals
    ~WorkAreaDto() override;
};
ORV_DECLARE_ARRAY(WorkAreaDto)

namespace orv {
// Fresh copies of every department, in order: the copy and the source share none.
Array<WorkAreaDto *> copyWorkAreas(const QList<WorkAreaDto *> &source);
} // namespace orv
