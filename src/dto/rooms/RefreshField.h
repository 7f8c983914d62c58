#pragma once

#include "serializer/OrvProperty.h"

namespace orv {

// One step of an in-place refresh: assigns and signals only a real change (the setter rule),
// straight on the member, so an unchanged field costs one comparison.
template<typename T, typename Obj>
inline void refreshField(Obj *self, T &mine, const T &theirs, void (Obj::*changed)())
{
    if (sameValue(mine, theirs))
        return;
    mine = theirs;
    Q_EMIT(self->*changed)();
}

} // namespace orv
