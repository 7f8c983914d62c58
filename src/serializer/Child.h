#pragma once

#include <QObject>

// The smallest class the mapping can fill; used by mapping checks only.
class Child : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int intProperty READ intProperty WRITE setIntProperty)
public:
    Q_INVOKABLE Child() = default;

    int intProperty() const { return m_intProperty; }
    void setIntProperty(int value) { m_intProperty = value; }

private:
    int m_intProperty = 0;
};
