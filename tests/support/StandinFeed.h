#pragma once

#include <QString>

namespace orvtest {

// Appends one line to <dir>/<name>.ctl under the lock the stand-in libraries take (flock on the
// file), so a line is never half written or taken twice.
void queueControlLine(const QString &dir, const QString &name, const QString &line);

}   // namespace orvtest
