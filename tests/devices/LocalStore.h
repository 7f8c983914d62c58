#pragma once

#include "common/Sqlite.h"

namespace orvtest {

// The settings table in the test's private working directory, as start-up creates it.
inline bool prepareLocalSettings()
{
    Sqlite store;
    if (!store.open())
        return false;
    const bool ok = store.createTable();
    store.close();
    return ok;
}

} // namespace orvtest
