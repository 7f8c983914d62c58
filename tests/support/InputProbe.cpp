#include "InputProbe.h"

#include "common/ModalLevels.h"

#include <QQmlEngine>

namespace orvtest {

bool InputProbe::swallowed() const
{
    return ModalLevels::swallowsInput();
}

void registerInputProbe()
{
    // One probe for every engine (each QML test file has its own): the engines do not own it.
    static const int registered = qmlRegisterSingletonType<InputProbe>(
        "OrvTest", 1, 0, "InputProbe", [](QQmlEngine *, QJSEngine *) -> QObject * {
            static InputProbe probe;
            QQmlEngine::setObjectOwnership(&probe, QQmlEngine::CppOwnership);
            return &probe;
        });
    Q_UNUSED(registered)
}

}   // namespace orvtest
