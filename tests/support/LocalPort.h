#pragma once

#include <QtGlobal>

namespace orvtest {

// A TCP port on 127.0.0.1 that nothing listens on. It lies below the kernel's ephemeral range,
// so no socket of a test running alongside (a client connection, a server bound to port 0) is
// handed it later: it stays closed for a refused connection, and a broker that the test starts
// on it can be stopped and started there again.
quint16 unusedLocalPort();

} // namespace orvtest
