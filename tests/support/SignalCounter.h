#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace orvtest {

// Counts every signal an object's own class declares (QObject's destroyed/objectNameChanged
// excluded), for tests that assert "nothing was emitted" across many properties at once.
class AllSignals
{
public:
    explicit AllSignals(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(new QSignalSpy(object, meta->method(i)));
        }
    }

    int total() const
    {
        int sum = 0;
        for (const auto &spy : m_spies)
            sum += spy->count();
        return sum;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace orvtest
